/*
 * Runs the modal form that creates and edits one invoice, outgoing or entry, with `tipo` choosing
 * the tables, captions and child editors. The constructor builds the widgets, binds them to record
 * fields, registers the field rules and save checks, and only then opens the record. Items,
 * referenced documents and duplicatas are rows of their own tables that hang on a stored header,
 * so the add buttons save the header first and the lists are read again afterwards. Item changes
 * and edits of freight or insurance recompute the totals, which live in the header record until it
 * is saved.
 */
#include "invoices/uDetalheNota.h"

#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include <set>

#include "base/Clock.h"
#include "base/Dialogs.h"
#include "base/Exception.h"
#include "base/Format.h"
#include "base/SettingsStore.h"
#include "base/Text.h"
#include "invoices/CalculoNotaSaida.h"
#include "invoices/NumeracaoNotaSaida.h"
#include "invoices/TotaisNotaSaida.h"
#include "invoices/uDetalheNotaDocReferenciado.h"
#include "invoices/uDetalheNotaDuplicata.h"
#include "invoices/uDetalheNotaItem.h"
#include "invoices/uDetalheNotaSaidaGeraParcelas.h"
#include "shell/db/Funcao_DB.h"
#include "shell/db/Transacao.h"
#include "shell/db/uProjeto.h"
#include "shell/forms/Telas.h"
#include "shell/forms/uBuscaRegistro.h"
#include "ui/DataGrid.h"
#include "ui/Edits.h"
#include "ui/EventBoundary.h"

namespace vantre {

namespace {

// The form opened last. The constructor keeps the previous value in `anterior_` and the destructor
// puts it back, so nested forms work like a stack; this holds as long as they are destroyed in the
// reverse order of their creation.
TfrmDetalheNota* g_atual = nullptr;
QString Q(const char* s) { return QString::fromUtf8(s); }

// CFOPs that btSalvarClick refuses to save on an outgoing invoice while its list of referenced
// documents is empty. The match is on the whole trimmed code.
const std::set<std::string> kCfopsComReferencia{"5201", "5202", "5410", "5411", "5412", "5413", "5555", "5556",
                                                "6201", "6202", "6410", "6412", "6413", "6555", "6556"};
// Accepted values for the vehicle plate's state: the Brazilian state codes plus EX. The lookup is
// case-sensitive, which is why the plate field is bound with CaixaAlta; a blank state is let
// through by the save check, not by this set.
const std::set<std::string> kUFs{"AC", "AL", "AM", "AP", "BA", "CE", "DF", "ES", "GO", "MA", "MG", "MS", "MT", "PA", "PB",
                                 "PE", "PI", "PR", "RJ", "RN", "RO", "RR", "RS", "SC", "SE", "SP", "TO", "EX"};

// A `tamanho` of 0 leaves Qt's own length limit in place. The parent given here is provisional:
// adding the edit to a layout of another widget moves it to that widget.
QLineEdit* Texto(QWidget* pai, const char* nome, int tamanho = 0) {
    auto* e = new QLineEdit(pai);
    e->setObjectName(nome);
    if (tamanho) e->setMaxLength(tamanho);
    return e;
}

// The button does nothing by itself; the constructor connects it later through `pesquisa`,
// together with the edit it fills.
QToolButton* Busca(QWidget* pai, const char* nome) {
    auto* b = new QToolButton(pai);
    b->setObjectName(nome);
    b->setText("...");
    return b;
}

QLabel* Rotulo(QWidget* pai, const char* nome) {
    auto* l = new QLabel(pai);
    l->setObjectName(nome);
    return l;
}

// Shows the editor of a child row of the kind's own class, modally.
template <class Saida, class Entrada>
void EditaFilha(const TipoNota& tipo, QWidget* dono, const char* classe, int id_nota, int id_tabela) {
    // Both branches are compiled for each pair of classes, so the two editors must share the
    // constructor (owner, invoice id, item number). Callers pass item 0 to add a row. The editor
    // is owned here and destroyed on return, once the modal run has ended.
    std::unique_ptr<QDialog> tela;
    if (tipo.entrada)
        tela = std::make_unique<Entrada>(dono, id_nota, id_tabela);
    else
        tela = std::make_unique<Saida>(dono, id_nota, id_tabela);
    ExibeModal(*tela, classe);
}

// Asked by GravaCabecalhoParaFilha, and only for an entry invoice that has not been inserted yet.
constexpr const char* kSalvarAntes =
    "A nota atual deve ser salva para poder inserir os itens, gostaria de salvar agora?";

}  // namespace

TfrmDetalheNota* TfrmDetalheNota::Atual() { return g_atual; }

// Builds the party block at the top of the header grid and moves `linha` past it: one grid row for
// the supplier box, two for the customer lines. The constructor goes on from the value left in
// `linha`, so a row added here must advance it too, or later fields would land on the same cells.
void TfrmDetalheNota::MontaParte(QGridLayout* cab, int& linha) {
    QWidget* p = pnPrincipal;
    auto par = [&](const char* r, QWidget* w, int col) {
        cab->addWidget(new QLabel(Q(r), pnPrincipal), linha, col);
        cab->addWidget(w, linha, col + 1);
    };
    if (tipo.entrada) {
        auto* caixa = new QGroupBox("Fornecedor", pnPrincipal);
        caixa->setObjectName("gbFornecedor");
        auto* g = new QGridLayout(caixa);
        edIdFornecedor = Texto(p, "edIdFornecedor", 10);
        edIdFornecedor->setMaximumWidth(120);
        btBuscaFornecedor = Busca(p, "btBuscaFornecedor");
        lbNomeFornecedor = Rotulo(p, "lbNomeFornecedor");
        lbCnpjFornecedor = Rotulo(p, "lbCnpjFornecedor");
        lbEnderecoFornecedor = Rotulo(p, "lbEnderecoFornecedor");
        g->addWidget(new QLabel("ID Fornecedor", caixa), 0, 0);
        g->addWidget(edIdFornecedor, 0, 1);
        g->addWidget(btBuscaFornecedor, 0, 2);
        g->addWidget(lbNomeFornecedor, 0, 3, 1, 3);
        g->addWidget(new QLabel("CNPJ:", caixa), 1, 0);
        g->addWidget(lbCnpjFornecedor, 1, 1, 1, 2);
        g->addWidget(new QLabel(Q("Endereço:"), caixa), 1, 3);
        g->addWidget(lbEnderecoFornecedor, 1, 4, 1, 2);
        cab->addWidget(caixa, linha++, 0, 1, 6);
        // An entry invoice gets no customer widgets. Code shared by both kinds must therefore test
        // a pointer before using it, as `liga`, `pesquisa` and ValidaBotoes do with the buttons.
        return;
    }
    edIdCliente = Texto(p, "edIdCliente", 10);
    btBuscaCliente = Busca(p, "btBuscaCliente");
    lbNomeCliente = Rotulo(p, "lbNomeCliente");
    lbCpfCnpj = Rotulo(p, "lbCpfCnpj");
    lbRgIe = Rotulo(p, "lbRgIe");
    lbEndereco = Rotulo(p, "lbEndereco");
    par("Cliente", edIdCliente, 0);
    cab->addWidget(btBuscaCliente, linha, 2);
    cab->addWidget(lbNomeCliente, linha, 3, 1, 3);
    ++linha;
    par("CPF/CNPJ:", lbCpfCnpj, 0);
    par("RG/IE:", lbRgIe, 2);
    par("Endereço:", lbEndereco, 4);
    ++linha;
}

// The order of the body matters: widgets first, then table, key and SQL, then bindings, rules and
// checks, then queries and grids, and AbreRegistro near the end. Opening the record earlier would
// load it before the fields and rules it needs exist.
TfrmDetalheNota::TfrmDetalheNota(QWidget* sender, const TipoNota& tipo_nota, int id_usuario, int id_nota)
    : TfrmModelo(sender), tipo(tipo_nota), id_usuario_nota(id_usuario), id_nota_(id_nota) {
    const bool entrada = tipo.entrada;
    setObjectName(entrada ? "frmDetalheNotaFiscalEntrada" : "frmDetalheNotaSaida");
    setWindowTitle(Q(tipo.titulo));
    anterior_ = g_atual;
    g_atual = this;

    auto* v = new QVBoxLayout(pnPrincipal);
    auto* cab = new QGridLayout;
    QWidget* p = pnPrincipal;
    auto texto = [p](const char* nome, int tamanho = 0) { return Texto(p, nome, tamanho); };
    auto lista = [&](const char* nome) {
        auto* c = new QComboBox(pnPrincipal);
        c->setObjectName(nome);
        return c;
    };
    auto data = [&](const char* nome) {
        auto* d = new TDateEdit(pnPrincipal);
        d->setObjectName(nome);
        return d;
    };
    int linha = 0;
    MontaParte(cab, linha);
    edNumero = texto("edNumero", 9);
    edDataEmissao = data("edDataEmissao");
    edChave = texto("edChave");
    edCFOP = texto("edCFOP", 4);
    btBuscaCFOP = Busca(p, "btBuscaCFOP");
    lbDescricaoCFOP = Rotulo(p, "lbDescricaoCFOP");
    auto par = [&](const char* r, QWidget* w, int col) {
        cab->addWidget(new QLabel(Q(r), pnPrincipal), linha, col);
        cab->addWidget(w, linha, col + 1);
    };
    if (entrada) {
        edDataEntrada = data("edDataEntrada");
        par("Número", edNumero, 0);
        par("Data Emissão", edDataEmissao, 2);
        par("Data Entrada", edDataEntrada, 4);
        ++linha;
        cab->addWidget(new QLabel(Q("Chave de autorização"), pnPrincipal), linha, 0);
        cab->addWidget(edChave, linha, 1, 1, 5);
        ++linha;
    } else {
        cbModelo = lista("cbModelo");
        edSerie = texto("edSerie", 2);
        cbFinalidade = lista("cbFinalidade");
        edDataSaida = data("edDataSaida");
        cbIndPres = lista("cbIndPres");
        cbTipoConsumidor = lista("cbTipoConsumidor");
        par("Número", edNumero, 0);
        par("Modelo/Espécie", cbModelo, 2);
        par("Série", edSerie, 4);
        ++linha;
        par("Finalidade", cbFinalidade, 0);
        par("Data Emissão", edDataEmissao, 2);
        par("Data Saída", edDataSaida, 4);
        ++linha;
        par("Indicador Presença", cbIndPres, 0);
        par("Cliente Final?", cbTipoConsumidor, 2);
        par("Chave de autorização", edChave, 4);
        ++linha;
    }
    par("CFOP", edCFOP, 0);
    cab->addWidget(btBuscaCFOP, linha, 2);
    cab->addWidget(lbDescricaoCFOP, linha, 3, 1, 3);
    v->addLayout(cab);

    auto* valores = new QGroupBox("Valores", pnPrincipal);
    auto* gv = new QGridLayout(valores);
    int c = 0;
    // Lays the amounts out seven to a line, each line using two grid rows, caption above edit. The
    // eighth amount, the discount, has c = 7, so its caption goes to row 2, column 0 and its edit
    // to row 3. Amounts that are not editable are also bound with Exibe, since they come from the
    // totals calculation and not from typing.
    auto valor = [&](const char* nome, const char* r, const std::string& campo, bool editavel) {
        auto* e = new TMoneyEdit(valores);
        e->setObjectName(nome);
        e->setReadOnly(!editavel);
        gv->addWidget(new QLabel(Q(r), valores), (c / 7) * 2, c % 7);
        gv->addWidget(e, (c / 7) * 2 + 1, c % 7);
        ++c;
        auto& vin = Vincula(e, campo, r).Mascara("#,##0.00");
        if (!editavel) vin.Exibe();
        return e;
    };
    valor("edBaseICMS", "Base ICMS", "valor_base_icms", false);
    valor("edValorICMS", "Valor ICMS", "valor_icms", false);
    valor("edBaseICMSSub", "Base ICMS Sub.", "valor_base_icms_sub", false);
    valor("edValorICMSSub", "Valor ICMS Sub.", "valor_icms_sub", false);
    valor("edValorProdutos", "Valor Produtos", "valor_produtos", false);
    // Freight and insurance are the two amounts typed in this box. Each has a field rule further
    // down that recalculates the totals.
    edValorFrete = valor("edValorFrete", "Valor Frete", "valor_frete", true);
    edValorSeguro = valor("edValorSeguro", "Valor Seguro", "valor_seguro", true);
    valor("edValorDesconto", "Desconto", "valor_desconto", false);
    valor("edValorDespesas", "Outras Despesas", "valor_despesas", false);
    valor("edValorIPI", "Valor IPI", "valor_ipi", false);
    valor("edValorPIS", "Valor PIS", "valor_pis", false);
    valor("edValorCOFINS", "Valor COFINS", "valor_cofins", false);
    valor("edValorTotal", "Valor Total", "valor_total", false);
    v->addWidget(valores);

    pgNota = new QTabWidget(pnPrincipal);
    pgNota->setObjectName("pgNota");
    v->addWidget(pgNota, 1);
    auto pagina = [&](const char* titulo) {
        auto* p = new QWidget(pgNota);
        pgNota->addTab(p, Q(titulo));
        return p;
    };
    // The page's layout is handed back through `l`, so the caller can put more around the grid:
    // `botoes` adds its row below it, and the billing page inserts its form above it.
    auto grade = [&](QWidget* p, const char* nome, QVBoxLayout*& l) {
        l = new QVBoxLayout(p);
        auto* g = new TDataGrid(p);
        g->setObjectName(nome);
        g->SetColumnsFitWidth(true);
        l->addWidget(g, 1);
        return g;
    };
    // The caption comes from the object name without its "bt" prefix: btRemoverDoc gives
    // "RemoverDoc", which starts with "Remover". A name with none of the three known beginnings
    // becomes "Limpar", so a button for a new action needs its own case here. Auto-default is
    // turned off because in a QDialog Enter could otherwise press one of these buttons.
    auto botoes = [&](QWidget* p, QVBoxLayout* l, std::initializer_list<std::pair<QPushButton**, const char*>> bs) {
        auto* h = new QHBoxLayout;
        for (auto [b, nome] : bs) {
            const std::string n = nome;
            *b = new QPushButton(Q(n.substr(2).rfind("Adicionar", 0) == 0 ? "Adicionar"
                                   : n.substr(2).rfind("Remover", 0) == 0 ? "Remover"
                                   : n.substr(2).rfind("Alterar", 0) == 0 ? "Alterar"
                                                                          : "Limpar"),
                                 p);
            (*b)->setObjectName(nome);
            (*b)->setAutoDefault(false);
            h->addWidget(*b);
        }
        h->addStretch(1);
        l->addLayout(h);
    };
    QVBoxLayout* l = nullptr;
    QWidget* itens = pagina("Itens");
    grItens = grade(itens, "grItens", l);
    botoes(itens, l, {{&btAdicionarItem, "btAdicionarItem"}, {&btRemoverItem, "btRemoverItem"},
                      {&btAlterarItem, "btAlterarItem"}});
    QWidget* docs = pagina("Doc. Referenciados");
    grDocRef = grade(docs, "grDocRef", l);
    botoes(docs, l, {{&btAdicionarDoc, "btAdicionarDoc"}, {&btRemoverDoc, "btRemoverDoc"},
                     {&btAlterarDoc, "btAlterarDoc"}});
    QWidget* fat = pagina("Faturamento");
    grDuplicatas = grade(fat, "grDuplicatas", l);
    {
        auto* f = new QFormLayout;
        edNumeroFatura = texto("edNumeroFatura", 20);
        cbTipoPagamento = lista("cbTipoPagamento");
        f->addRow("Numero da Fatura", edNumeroFatura);
        f->addRow("Tipo de Pagamento", cbTipoPagamento);
        // Index 0 puts the invoice number and payment type above the grid that `grade` has already
        // added to this layout.
        l->insertLayout(0, f);
    }
    // Only an outgoing invoice gets the button that clears all duplicatas; btLimparDupClick also
    // returns at once for an entry invoice.
    if (entrada)
        botoes(fat, l, {{&btAdicionarDup, "btAdicionarDup"}, {&btRemoverDup, "btRemoverDup"},
                        {&btAlterarDup, "btAlterarDup"}});
    else
        botoes(fat, l, {{&btAdicionarDup, "btAdicionarDup"}, {&btRemoverDup, "btRemoverDup"},
                        {&btAlterarDup, "btAlterarDup"}, {&btLimparDup, "btLimparDup"}});
    QWidget* info = pagina("Informações Complementares");
    meInfoComplementar = new QPlainTextEdit(info);
    meInfoComplementar->setObjectName("meInfoComplementar");
    (new QVBoxLayout(info))->addWidget(meInfoComplementar);
    // The correction letter page shows stored data only: both fields are bound with Exibe and are
    // not checked or filled anywhere else in this form.
    if (!entrada) {
        QWidget* carta = pagina("Carta de Correção");
        auto* f = new QFormLayout(carta);
        auto* seq = new QLineEdit(carta);
        seq->setObjectName("edCartaSequencial");
        auto* cc = new QPlainTextEdit(carta);
        cc->setObjectName("meCartaCorrecao");
        cc->setReadOnly(true);
        f->addRow(Q("Número sequencial da Carta de Correção"), seq);
        f->addRow(Q("Correção"), cc);
        Vincula(seq, "carta_correcao_sequencial", "Número sequencial da Carta de Correção").Exibe();
        Vincula(cc, "carta_correcao", "Correção").Exibe();
    }
    QWidget* transp = pagina("Transportador / Volumes");
    {
        // Two pairs of caption and field a row, so the page stays short.
        auto* f = new QGridLayout(transp);
        // Counts half-rows already used. A field of width 1 takes one half, a field of width 2 a
        // whole row. The carrier and freight mode use n = 0 and n = 2, so the first volume field
        // has n = 4 and lands on row 2, column 0, and the next has n = 5 and lands on row 2,
        // column 2. A wide field must start at an even n, or it would spread past the fourth
        // column.
        int n = 0;
        auto linha = [&](const char* r, QWidget* w, int largura = 1) {
            const int l = n / 2, c = (n % 2) * 2;
            f->addWidget(new QLabel(Q(r), transp), l, c);
            f->addWidget(w, l, c + 1, 1, largura == 2 ? 3 : 1);
            n += largura;
        };
        edIdTransportador = texto("edIdTransportador", 10);
        btBuscaTransportador = Busca(p, "btBuscaTransportador");
        lbNomeTransportador = Rotulo(p, "lbNomeTransportador");
        auto* caixa = new QWidget(transp);
        auto* h = new QHBoxLayout(caixa);
        h->setContentsMargins(0, 0, 0, 0);
        h->addWidget(edIdTransportador);
        h->addWidget(btBuscaTransportador);
        h->addWidget(lbNomeTransportador, 1);
        linha("Transportador", caixa, 2);
        cbModalidadeFrete = lista("cbModalidadeFrete");
        linha("Modalidade do frete", cbModalidadeFrete, 2);
        // Returns the binding's address so that a mask or upper case can be chained on the call;
        // the fields that need neither ignore it.
        auto campo = [&](const char* nome, const char* r, const std::string& col, int tam) {
            auto* e = texto(nome, tam);
            linha(r, e);
            return &Vincula(e, col, r);
        };
        campo("edNumeroVolumes", "Numeração dos volumes", "transp_numero_volumes", 20);
        campo("edQuantidadeVolumes", "Quantidade de volumes", "transp_quantidade_volumes", 9);
        campo("edEspecie", "Espécie", "transp_especie", 60);
        campo("edMarca", "Marca", "transp_marca", 60);
        campo("edPesoLiquido", "Peso líquido", "transp_peso_liquido", 15)->Mascara("#,##0.000");
        campo("edPesoBruto", "Peso bruto", "transp_peso_bruto", 15)->Mascara("#,##0.000");
        campo("edPlacaNumero", "Placa", "transp_placa_numero", 8)->CaixaAlta();
        edPlacaUF = texto("edPlacaUF", 2);
        linha("UF da placa", edPlacaUF);
        Vincula(edPlacaUF, "transp_placa_uf", "UF da placa").CaixaAlta();
        campo("edRNTC", "RNTC (ANTT)", "transp_rntc", 20);
        // Gives the spare height to the row after the last one used, which keeps the fields packed
        // at the top. Here n ends at 13, so RNTC is on row 6 and the stretch goes to row 7.
        f->setRowStretch(n / 2 + 1, 1);
    }

    btCancelar = AdicionaBotao("btCancelar", "Cancelar");
    btSalvar = AdicionaBotao("btSalvar", "Salvar");

    // The numbers are what the record stores; the captions can change, the numbers cannot without
    // touching saved invoices. Some values exist for outgoing invoices only: payment type 2, which
    // stops the creation of instalments in btAdicionarDupClick, and freight modes 3 and 4.
    if (entrada) {
        PreencheLista(cbTipoPagamento, {{"A Vista", 0}, {"A prazo", 1}});
        PreencheLista(cbModalidadeFrete, {{"Por conta do emitente", 0}, {"Por conta do destinatário/remetente", 1},
                                          {"Por conta de terceiros", 2}, {"Sem frete", 9}});
    } else {
        PreencheLista(cbModelo, {{"NFE", 6}});
        PreencheLista(cbFinalidade, {{"Normal (Saída)", 0}, {"Devolução (Saída)", 3}, {"Devolução (Entrada)", 7},
                                     {"Normal (Entrada)", 8}, {"Garantia (Saída)", 9}});
        PreencheLista(cbIndPres, {{"Operação presencial", 1}, {"Operação não presencial, pela Internet", 2},
                                  {"Operação não presencial, Teleatendimento", 3},
                                  {"Operação não presencial, outros", 9}});
        PreencheLista(cbTipoConsumidor, {{"Sim", std::string("S")}, {"Não", std::string("N")}});
        PreencheLista(cbTipoPagamento, {{"A Vista", 0}, {"A prazo", 1}, {"Sem Pagamento", 2}});
        PreencheLista(cbModalidadeFrete, {{"Por conta do emitente", 0}, {"Por conta do destinatário/remetente", 1},
                                          {"Por conta de terceiros", 2}, {"Próprio remetente", 3},
                                          {"Próprio destinatário", 4}, {"Sem frete", 9}});
    }

    // Tells the base class which row to load and save. The key is marked as set by the form
    // because NovoRegistro draws it from the sequence itself, before the insert.
    Tabela = tipo.cabecalho;
    CampoChave = tipo.chave;
    CampoEmpresa = "id_empresa";
    ChaveDefinidaPelaTela = true;
    const std::string transportador =
        " t.nome_fantasia as nome_transportador, t.cnpj as cnpj_transportador,"
        " t.inscricao_estadual as ie_transportador";
    // Left joins keep the invoice readable when it has no carrier or its CFOP is not in the table;
    // an inner join would make such an invoice impossible to open. The supplier join also matches
    // the company, since the invoice's company limits which suppliers it may name.
    const std::string junta_transportador =
        " left join cfop cf on cf.cfop_codigo = n.cfop"
        " left join fornecedor t on t.id_fornecedor = n.id_transportador and t.id_empresa = n.id_empresa";
    // The parameters carry the names of the key and company columns. Filtering by company as well
    // as by key keeps an invoice of another company from opening here.
    const std::string onde = std::string(" where n.") + tipo.chave + " = :" + tipo.chave + " and n.id_empresa = :id_empresa";
    if (entrada) {
        SqlSelect =
            "select n.*, f.razao_social as nome_fornecedor, f.cnpj as cnpj_fornecedor,"
            " left(concat_ws(' ', f.endereco_logradouro, f.endereco_numero, f.endereco_cidade), 100)"
            " as endereco_fornecedor, cf.cfop_descricao," +
            transportador + " from nota_entrada n"
            " left join fornecedor f on f.id_fornecedor = n.id_fornecedor and f.id_empresa = n.id_empresa" +
            junta_transportador + onde;
        Vincula(edIdFornecedor, "id_fornecedor", "ID Fornecedor", true);
        Vincula(lbNomeFornecedor, "nome_fornecedor");
        Vincula(lbCnpjFornecedor, "cnpj_fornecedor");
        Vincula(lbEnderecoFornecedor, "endereco_fornecedor");
        Vincula(edNumero, "numero", "Número", true);
        Vincula(edDataEmissao, "data_emissao", "Data Emissão", true).Mascara("dd/mm/yyyy");
        Vincula(edDataEntrada, "data_entrada", "Data Entrada").Mascara("dd/mm/yyyy");
        // These columns come from the joined supplier, not from nota_entrada. They are fields of
        // the record so that labels can show them, and must be left out of the insert and update,
        // which would fail on unknown columns.
        for (const char* n : {"nome_fornecedor", "cnpj_fornecedor", "endereco_fornecedor"}) NaoGrava(n);
    } else {
        SqlSelect =
            "select n.*, c.cli_002 as nome_cliente, c.cli_004 as cpf_cnpj_cliente, c.cli_005 as rg_ie_cliente,"
            " left(concat_ws(' ', c.cep_004, c.cli_008, c.cidade_desc), 100) as endereco_cliente,"
            " c.tipo_cliente, cf.cfop_descricao," +
            transportador + " from nota_saida n"
            " left join clientes c on c.cli_001 = n.id_cliente and c.emp_001 = n.id_empresa" +
            junta_transportador + onde;
        Vincula(edIdCliente, "id_cliente", "Cliente", true);
        Vincula(lbNomeCliente, "nome_cliente");
        Vincula(lbCpfCnpj, "cpf_cnpj_cliente");
        Vincula(lbRgIe, "rg_ie_cliente");
        Vincula(lbEndereco, "endereco_cliente");
        Vincula(edNumero, "numero", "Número", true);
        Vincula(cbModelo, "modelo_especie", "Modelo/Espécie", true);
        Vincula(edSerie, "serie", "Série");
        Vincula(cbFinalidade, "finalidade", "Finalidade");
        Vincula(edDataEmissao, "data_emissao", "Data Emissão").Mascara("dd/mm/yyyy");
        Vincula(edDataSaida, "data_saida", "Data Saída").Mascara("dd/mm/yyyy");
        Vincula(cbIndPres, "indpres", "Indicador Presença");
        Vincula(cbTipoConsumidor, "tipo_consumidor", "Cliente Final?");
        // The same exclusion for the customer's columns. A column added to the joined part of the
        // select needs an entry here, whether or not a label shows it; tipo_cliente is such a
        // case.
        for (const char* n : {"nome_cliente", "cpf_cnpj_cliente", "rg_ie_cliente", "endereco_cliente", "tipo_cliente"})
            NaoGrava(n);
    }
    Vincula(edChave, "chave_autorizacao", "Chave de autorização").Exibe();
    Vincula(edCFOP, "cfop", "CFOP", true);
    Vincula(lbDescricaoCFOP, "cfop_descricao");
    Vincula(edNumeroFatura, "numero_fatura", "Numero da Fatura");
    Vincula(cbTipoPagamento, "tipo_pagamento", "Tipo de Pagamento");
    Vincula(meInfoComplementar, "info_complementar", "Informações Complementares");
    Vincula(edIdTransportador, "id_transportador", "Transportador");
    Vincula(lbNomeTransportador, "nome_transportador");
    Vincula(cbModalidadeFrete, "transp_modalidade", "Modalidade do frete");
    for (const char* n : {"cfop_descricao", "nome_transportador", "cnpj_transportador", "ie_transportador"}) NaoGrava(n);

    if (entrada) {
        // Both rules end in the duplicate number check, so it runs whichever of supplier and
        // number is filled in last.
        RegraCampo("id_fornecedor", [this] { VerificaDadosFornecedor(); });
        RegraCampo("numero", [this] { VerificaNumeroFornecedor(); });
    } else {
        RegraCampo("id_cliente", [this] { VerificaDadosCliente(); });
    }
    // Fills the carrier's name and documents from the supplier table, where carriers are kept. An
    // empty code clears the copies; a code that is not a supplier of this company is reported and
    // emptied.
    RegraCampo("id_transportador", [this] {
        if (Campo("id_transportador").IsEmpty()) {
            for (const char* f : {"cnpj_transportador", "ie_transportador", "nome_transportador"}) DefineCampo(f, Null);
            return;
        }
        TQuery q;
        if (!AbreSQL(q, "select nome_fantasia, cnpj, inscricao_estadual from fornecedor where id_fornecedor=:id and"
                        " id_empresa=:emp",
                     {Campo("id_transportador").AsInteger(), ProjetoAtual().iEmp})) {
            MessageBox("Transportador (fornecedor) não encontrado!", "Atenção", DialogIcon::Information);
            DefineCampo("id_transportador", Null);
            return;
        }
        DefineCampo("cnpj_transportador", q.FieldByName("cnpj").Value());
        DefineCampo("ie_transportador", q.FieldByName("inscricao_estadual").Value());
        DefineCampo("nome_transportador", q.FieldByName("nome_fantasia").Value());
    });
    // Checks the code against the CFOP table and copies its description. The blank case returns
    // first, which also makes reading `cfop[0]` further down valid.
    RegraCampo("cfop", [this] {
        const std::string cfop = Trim(Campo("cfop").AsString());
        if (cfop.empty()) {
            DefineCampo("cfop_descricao", Null);
            return;
        }
        std::string descricao;
        if (!BuscaValorString(descricao, "select cfop_descricao from cfop where cfop_codigo=:cfop", {cfop}, "CFOP",
                              true)) {
            DefineCampo("cfop", Null);
            DefineCampo("cfop_descricao", Null);
            return;
        }
        // An outgoing invoice of an outgoing purpose takes only outgoing CFOPs.
        const int finalidade = tipo.entrada ? -1 : Campo("finalidade").AsInteger();
        // The first digit tells the direction. With finalidade 0, code 5102 is kept, while 1102 is
        // reported and cleared. For an entry invoice finalidade was set to -1, so this test does
        // not hold and any CFOP in the table is accepted.
        if (cfop[0] != '5' && cfop[0] != '6' && (finalidade == 0 || finalidade == 3 || finalidade == 7)) {
            MessageBox("O CFOP informado não é de saída!", "Atenção", DialogIcon::Information);
            DefineCampo("cfop", Null);
            DefineCampo("cfop_descricao", Null);
            return;
        }
        DefineCampo("cfop_descricao", descricao);
    });
    // AtualizaTotalNota reads freight and insurance but does not write them, so these rules do not
    // set themselves off again. Keep it that way when adding fields to that method.
    RegraCampo("valor_frete", [this] { AtualizaTotalNota(); });
    RegraCampo("valor_seguro", [this] { AtualizaTotalNota(); });
    if (entrada) {
        // These two fields are filled by NovoRegistro and have no edit on the form, hence the null
        // widget: there is nothing to focus if one is missing.
        Verificacao([this] {
            return Obrigatorio("id_empresa", "ID Empresa", nullptr) && Obrigatorio("id_usuario", "ID Usuário", nullptr);
        });
    }
    Verificacao([this] {
        // Checks made on each save, in the order the user should see them. The plate's state
        // applies to both kinds; an entry invoice then leaves early, and the CFOP and number tests
        // below concern outgoing invoices alone.
        const std::string uf = Trim(Campo("transp_placa_uf").AsString());
        if (!uf.empty() && !kUFs.count(uf))
            return Recusa("UF da placa do veículo de transporte inválida!", edPlacaUF, "Atenção",
                          DialogIcon::Information);
        if (tipo.entrada) {
            // A new invoice stored without its entry date entered now.
            if (Estado() == TEstado::Inserindo && Campo("data_entrada").IsEmpty()) DefineCampo("data_entrada", Clock::Now());
            return true;
        }
        if (Trim(Campo("cfop").AsString()).empty())
            return Recusa("Preencha o campo CFOP!", edCFOP, "Atenção", DialogIcon::Information);
        // A number another invoice of the series holds (one typed, or a counter behind the stored
        // numbers) is told in its own words before the insert; the number is taken with the insert.
        if (Estado() == TEstado::Inserindo) {
            // Looked up only while inserting: on an edit the invoice's own stored row would match
            // and block the save. Numbers are unique per company and series, so number 10 of
            // series 1 does not clash with number 10 of series 2.
            const int numero = Campo("numero").AsInteger(), serie = Campo("serie").AsInteger();
            if (ExisteRegistro(ConexaoPadrao(), "nota_saida", {"id_empresa", "serie", "numero"},
                               {ProjetoAtual().iEmp, serie, numero}, ""))
                return Recusa(Format("O número %d da série %d já pertence a outra nota fiscal. Informe outro número.",
                                     {numero, serie}),
                              edNumero, "Atenção", DialogIcon::Information);
        }
        return true;
    });

    // The queries are created once and kept for the life of the form; AbreFilhas reruns their SQL.
    // qrPagamentos exists for outgoing invoices only, and AbreFilhas tests the pointer before
    // using it.
    qrItens = CriaQuery();
    qrDocRef = CriaQuery();
    qrDuplicatas = CriaQuery();
    if (!entrada) qrPagamentos = CriaQuery();
    grItens->SetDataSet(*qrItens);
    std::vector<TGridColumn> colunas{{"item", "Item", 40, {}, {}},
                                     {"codigo", "Código", 80, {}, {}},
                                     {"descricao", "Descrição", 200, {}, {}}};
    // The `tipo` column is computed only by the entry version of the item select in AbreFilhas.
    // Column names here must match that select's names for each kind.
    if (entrada) colunas.push_back({"tipo", "Tipo", 70, {}, {}});
    for (TGridColumn col : std::initializer_list<TGridColumn>{{"cst", "CST", 40, {}, {}},
                                                              {"cfop", "CFOP", 50, {}, {}},
                                                              {"quantidade", "Qtde", 60, {}, "#,##0.000"},
                                                              {"peso", "Peso", 60, {}, "#,##0.000"},
                                                              {"valor_unitario", "Vlr. Unit.", 70, {}, "#,##0.00"},
                                                              {"subtotal", "Subtotal", 70, {}, "#,##0.00"},
                                                              {"valor_desconto", "Desconto", 70, {}, "#,##0.00"},
                                                              {"valor_total", "Total", 70, {}, "#,##0.00"},
                                                              {"valor_icms", "ICMS", 60, {}, "#,##0.00"},
                                                              {"valor_ipi", "IPI", 60, {}, "#,##0.00"}})
        colunas.push_back(col);
    grItens->SetColumns(colunas);
    grDocRef->SetDataSet(*qrDocRef);
    grDocRef->SetColumns({{"item", "Item", 40, {}, {}},
                          {"tipo_documento", "Tipo", 120, {}, {}},
                          {"chave_nfe", "Chave", 300, {}, {}},
                          {"numero_ecf", "Número do ECF", 80, {}, {}},
                          {"numero_cupom_ecf", "Cupom", 80, {}, {}}});
    grDuplicatas->SetDataSet(*qrDuplicatas);
    std::vector<TGridColumn> dup{{"item", "Item", 40, {}, {}},
                                 {"numero_duplicata", "Número", 100, {}, {}},
                                 {"valor", "Valor", 80, {}, "#,##0.00"},
                                 {"data_vencimento", "Vencimento", 90, Qt::AlignCenter, "dd/mm/yyyy"}};
    // The reverse of the item grid: for duplicatas it is the outgoing select that computes `tipo`.
    if (!entrada) dup.push_back({"tipo", "Tipo", 90, {}, {}});
    grDuplicatas->SetColumns(dup);

    // Skips the buttons this kind of invoice does not have. Each click goes through RunGuarded
    // because the actions can throw, as btLimparDupClick does, and Qt does not support an
    // exception leaving a slot.
    auto liga = [this](QAbstractButton* b, void (TfrmDetalheNota::*acao)()) {
        if (b)
            connect(b, &QAbstractButton::clicked, this, [this, acao] { RunGuarded([this, acao] { (this->*acao)(); }); });
    };
    liga(btSalvar, &TfrmDetalheNota::btSalvarClick);
    liga(btCancelar, &TfrmDetalheNota::btCancelarClick);
    liga(btAdicionarItem, &TfrmDetalheNota::btAdicionarItemClick);
    liga(btAlterarItem, &TfrmDetalheNota::btAlterarItemClick);
    liga(btRemoverItem, &TfrmDetalheNota::btRemoverItemClick);
    liga(btAdicionarDoc, &TfrmDetalheNota::btAdicionarDocClick);
    liga(btAlterarDoc, &TfrmDetalheNota::btAlterarDocClick);
    liga(btRemoverDoc, &TfrmDetalheNota::btRemoverDocClick);
    liga(btAdicionarDup, &TfrmDetalheNota::btAdicionarDupClick);
    liga(btAlterarDup, &TfrmDetalheNota::btAlterarDupClick);
    liga(btRemoverDup, &TfrmDetalheNota::btRemoverDupClick);
    liga(btLimparDup, &TfrmDetalheNota::btLimparDupClick);
    // A search writes the chosen row's first column into its field; it acts only while the header is
    // typed.
    auto pesquisa = [this](QToolButton* botao, QLineEdit* edit, std::string campo, std::string sql,
                           std::vector<int> visiveis, std::vector<std::string> captions, int padrao,
                           std::string filtro) {
        // The other kind's search button was not created, so both party searches can be set up
        // below without asking which kind this is.
        if (!botao) return;
        // Everything is captured by value because the click comes long after the constructor and
        // its local strings are gone. The current company's number is appended to the filter, so a
        // filter must end in the company comparison, such as "emp_001="; with company 3 it becomes
        // "emp_001=3". An empty filter stays empty, as for the CFOP table, which is not split by
        // company.
        connect(botao, &QToolButton::clicked, this, [=, this] {
            RunGuarded([=, this] {
                if (!EmEdicao()) return;
                edit->setFocus();
                Variant v;
                if (PesquisaRegistro(this, sql, visiveis, captions, 0, padrao,
                                     filtro.empty() ? filtro : filtro + std::to_string(ProjetoAtual().iEmp), v))
                    DefineCampo(campo, v);
            });
        });
    };
    // The select returns more columns than the search shows: the list of indexes picks the visible
    // ones, and the captions follow the same order. The key must stay the first column, since that
    // is the one copied to the field.
    pesquisa(btBuscaCliente, edIdCliente, "id_cliente",
             "select cli_001, cli_002, cli_012, cli_013, fn_situacoes(sit_001), tipo_cliente from clientes",
             ArrayInt({0, 1, 2, 3}), ArrayStr({"Código", "Cliente", "Telefone 1", "Telefone 2"}), 1,
             " sit_001=4 and emp_001=");
    pesquisa(btBuscaFornecedor, edIdFornecedor, "id_fornecedor",
             "select id_fornecedor, nome_fantasia, razao_social, cnpj, fn_situacoes(id_situacao) as status"
             " from fornecedor",
             ArrayInt({0, 1, 2, 3, 4}), ArrayStr({"Código", "Nome Fantasia", "Razão social", "CNPJ", "Status"}), 1,
             " id_situacao=4 and id_empresa=");
    pesquisa(btBuscaCFOP, edCFOP, "cfop", "select cfop_codigo, cfop_descricao from cfop", ArrayInt({0, 1}),
             ArrayStr({"CFOP", "Descrição"}), 0, "");
    pesquisa(btBuscaTransportador, edIdTransportador, "id_transportador",
             "select id_fornecedor, nome_fantasia, razao_social, case when tipo_pessoa='J' then"
             " 'Jurídica' else 'Física' end, fn_situacoes(id_situacao) from fornecedor",
             ArrayInt({0, 1, 2, 3, 4}), ArrayStr({"Código", "Fornecedor", "Razão Social", "Tipo", "Status"}), 1,
             " id_situacao=4 and id_empresa=");

    resize(1000, 700);
    // Id 0 starts a new row. From here on the record holds data, so IdNota and the child queries
    // below can be used.
    AbreRegistro(id_nota);
    if (id_nota != 0 && TemRegistro()) {
        const int situacao = Campo("id_situacao").AsInteger();
        // Situation 1 locks an entry invoice, 2 and 11 lock an outgoing one. A locked invoice is
        // opened without entering edit mode; ValidaBotoes, called last, then disables the save,
        // search and row buttons in its list.
        const bool somente_leitura = entrada ? situacao == 1 : situacao == 2 || situacao == 11;
        if (!somente_leitura) EditaRegistro();
    }
    AbreFilhas();
    pgNota->setCurrentIndex(0);
    ValidaBotoes();
}

// Puts back the form that was current before this one, or null if there was none.
TfrmDetalheNota::~TfrmDetalheNota() { g_atual = anterior_; }

// Reads the key from the record, not from `id_nota_`, so it is right for a new invoice too, from
// the moment NovoRegistro sets it.
int TfrmDetalheNota::IdNota() const { return Campo(tipo.chave).AsInteger(); }

// Draws the id when the form opens, not when it is saved, so that child rows can refer to it.
// PostgreSQL does not give back a sequence value, so an abandoned new invoice leaves a gap in the
// ids, which is harmless because the invoice number is a separate field.
void TfrmDetalheNota::NovoRegistro() {
    const int empresa = ProjetoAtual().iEmp;
    int id = 0;
    BuscaValorInteiro(id, std::string("select nextval('") + tipo.sequencia + "')", {}, "", false);
    DefineCampo(tipo.chave, id);
    DefineCampo("id_empresa", empresa);
    DefineCampo("id_usuario", id_usuario_nota);
    DefineCampo("data_emissao", DateOf(Clock::Now()));
    DefineCampo("id_situacao", 0);
    if (tipo.entrada) return;
    int numero = 0, serie = 1;
    BuscaValorInteiro(numero, "select coalesce(numero_nfe, 0) from empresas where emp_001=:emp", {empresa}, "", false);
    BuscaValorInteiro(serie, "select coalesce(serie_nfe, 1) from empresas where emp_001=:emp", {empresa}, "", false);
    // A proposal only: with the company counter at 120 the form suggests number 121, and the same
    // for the billing number. Nothing is reserved here, so two users may be offered the same
    // number; it is taken in GravaRegistro.
    DefineCampo("numero", numero + 1);
    DefineCampo("serie", serie);
    DefineCampo("numero_fatura", IntToStr(numero + 1));
    // Model 6 is the single entry of the model list, so the combo has a matching choice from the
    // start.
    DefineCampo("modelo_especie", 6);
    DefineCampo("finalidade", 0);
    DefineCampo("indpres", 9);
    DefineCampo("info_complementar", LerTextoXML("EDNFEINFOCOMPLEMENTARPADRAO", ArquivoConfiguracao(), ""));
    const std::string cfop = LerTextoXML("EDNFECFOPSAIDAPADRAO", ArquivoConfiguracao(), "");
    // A blank setting leaves the CFOP empty, and the user must then fill it in, as the save check
    // requires one.
    if (!Trim(cfop).empty()) DefineCampo("cfop", Trim(cfop));
}

void TfrmDetalheNota::GravaRegistro(bool inserindo) {
    // The number under the company row's lock, in the insert's transaction and before the insert
    // (the row itself would hold it): a number in use is refused, the counter never goes back.
    if (inserindo && !tipo.entrada)
        TomarNumeroNotaSaida(ConexaoPadrao(), ProjetoAtual().iEmp, Campo("numero").AsInteger(), Campo("serie").AsInteger());
    // Edits and entry invoices come straight here: a stored invoice does not take a number again,
    // and an entry invoice carries the supplier's own.
    TRegistroCadastro::GravaRegistro(inserindo);
}

void TfrmDetalheNota::AposGravacao(bool) {
    // The order of work after a save: remember the id, read the child rows again, and for an
    // outgoing invoice pass freight and insurance on to the items, since either may have changed
    // with the header.
    id_nota_ = IdNota();
    AbreFilhas();
    if (!tipo.entrada) RateiaFreteSeguro();
}

// Reads all child rows of the invoice again, ordered by item number. It must run after any change
// to them: the grids, the selected item and the referenced document test in btSalvarClick all work
// from these query results, not from the tables.
void TfrmDetalheNota::AbreFilhas() {
    const int id = IdNota();
    const int emp = ProjetoAtual().iEmp;
    const std::string chave = tipo.chave;
    const std::string filtro = " where x." + chave + " = :id and x.id_empresa = :emp order by x.item";
    // An entry item points to a material or to a composition; coalesce takes the material's code
    // and description and falls back to the composition's. The weight is unit net weight times
    // quantity, so 0.5 times 10 shows 5.000, and the subtotal is unit price times quantity before
    // discount. The left joins keep an item in the list even when its material is not found.
    AbreSQL(*qrItens,
            std::string(tipo.entrada
                            ? "select x.*, coalesce(m.mat_004, x.id_composicao::text) as codigo,"
                              " coalesce(m.mat_003, c.descricao) as descricao,"
                              " case x.tipo_item when 'M' then 'Produto' else 'M. Prima' end as tipo,"
                            : "select x.*, m.mat_004 as codigo, m.mat_003 as descricao,") +
                " x.peso_unitario_liquido * x.quantidade as peso, x.valor_unitario * x.quantidade as subtotal from " +
                tipo.itens +
                " x left join materiais m on m.mat_001 = x.id_material and m.emp_001 = x.id_empresa" +
                (tipo.entrada ? " left join composicao c on c.id_composicao = x.id_composicao and"
                                " c.id_empresa = x.id_empresa"
                              : "") +
                filtro,
            {id, emp});
    AbreSQL(*qrDocRef,
            "select x.*, case x.tipo_doc when 'ECF' then 'Cupom fiscal (ECF)' when 'NFE' then 'SAT / NFe' end as"
            " tipo_documento from " + std::string(tipo.doc_referenciado) + " x" + filtro,
            {id, emp});
    // Only payment codes 01 and 15 have a caption; other codes give null and an empty cell.
    AbreSQL(*qrDuplicatas,
            std::string(tipo.entrada ? "select x.*" : "select x.*, case x.tipo_pagamento when '01' then 'DINHEIRO'"
                                                      " when '15' then 'BOLETO' end as tipo") +
                " from " + tipo.duplicatas + " x" + filtro,
            {id, emp});
    if (qrPagamentos)
        AbreSQL(*qrPagamentos,
                "select x.*, f.for_002 from nota_saida_pagamentos x left join formapgto f on f.for_001 = x.id_forma and"
                " f.emp_001 = x.id_empresa" + filtro,
                {id, emp});
    // The models are told to reload once all the queries are open, so that the grids do not keep
    // rows from the previous run.
    for (TDataGrid* g : {grItens, grDocRef, grDuplicatas}) g->Model().Reload();
}

// Allows changes only while the header is in edit or insert mode. The null test covers the search
// buttons that exist for one kind of invoice only.
void TfrmDetalheNota::ValidaBotoes() {
    const bool e = EmEdicao();
    for (QAbstractButton* b : std::initializer_list<QAbstractButton*>{
             btSalvar, btAdicionarItem, btRemoverItem, btAlterarItem, btAdicionarDoc, btRemoverDoc, btAlterarDoc,
             btAdicionarDup, btRemoverDup, btAlterarDup, btBuscaCliente, btBuscaFornecedor, btBuscaCFOP,
             btBuscaTransportador})
        if (b) b->setEnabled(e);
}

// Copies the customer's data to the display fields. The address expression repeats the one in the
// form's main select, so the label reads the same after picking a customer as after reopening the
// invoice; change both together.
void TfrmDetalheNota::VerificaDadosCliente() {
    if (Campo("id_cliente").IsEmpty()) {
        for (const char* f : {"nome_cliente", "cpf_cnpj_cliente", "rg_ie_cliente", "endereco_cliente"}) DefineCampo(f, Null);
        return;
    }
    TQuery q;
    if (!AbreSQL(q,
                 "select cli_002, cli_004, cli_005, left(concat_ws(' ', cep_004, cli_008, cidade_desc), 100) as endereco,"
                 " coalesce(tipo_cliente, 'S') as tipo_cliente from clientes where cli_001=:cli and emp_001=:emp",
                 {Campo("id_cliente").AsInteger(), ProjetoAtual().iEmp})) {
        MessageBox("Cliente não encontrado!", "Atenção", DialogIcon::Information);
        DefineCampo("id_cliente", Null);
        return;
    }
    DefineCampo("nome_cliente", q.FieldByName("cli_002").Value());
    DefineCampo("cpf_cnpj_cliente", q.FieldByName("cli_004").Value());
    DefineCampo("rg_ie_cliente", q.FieldByName("cli_005").Value());
    DefineCampo("endereco_cliente", q.FieldByName("endereco").Value());
    // Choosing a customer also resets "Cliente Final?" to that customer's type, replacing an
    // earlier choice. A customer with no type counts as 'S', one of the two values the list
    // offers.
    DefineCampo("tipo_consumidor", q.FieldByName("tipo_cliente").Value());
}

void TfrmDetalheNota::VerificaDadosFornecedor() {
    if (Campo("id_fornecedor").IsEmpty()) {
        for (const char* f : {"nome_fornecedor", "cnpj_fornecedor", "endereco_fornecedor"}) DefineCampo(f, Null);
    } else {
        TQuery q;
        if (!AbreSQL(q,
                     "select razao_social, cnpj, trim(left(concat_ws(' ', endereco_logradouro, endereco_numero,"
                     " endereco_cidade), 100)) as endereco from fornecedor where id_fornecedor=:id and id_empresa=:emp",
                     {Campo("id_fornecedor").AsInteger(), ProjetoAtual().iEmp})) {
            MessageBox("Fornecedor não encontrado!", "Atenção", DialogIcon::Warning);
            DefineCampo("id_fornecedor", Null);
        } else {
            DefineCampo("cnpj_fornecedor", q.FieldByName("cnpj").Value());
            DefineCampo("endereco_fornecedor", q.FieldByName("endereco").Value());
            DefineCampo("nome_fornecedor", q.FieldByName("razao_social").Value());
        }
    }
    // Reached from every branch above. After an unknown or empty supplier the check finds the
    // field blank and returns at once.
    VerificaNumeroFornecedor();
}

void TfrmDetalheNota::VerificaNumeroFornecedor() {
    if (Campo("id_fornecedor").IsEmpty() || Campo("numero").IsEmpty()) return;
    const Variant emissao = Campo("data_emissao");
    // Looks for another invoice with the same supplier and number issued in the same year, leaving
    // out this one by its id. Number 45 from one supplier in two different years is therefore
    // accepted. Without an issue date the current year is used. The user is warned and sent to the
    // number, but the value stays.
    if (!ExisteRegistro(ConexaoPadrao(), "nota_entrada", {"id_empresa", "id_fornecedor", "numero"},
                        {ProjetoAtual().iEmp, Campo("id_fornecedor").AsInteger(), Campo("numero").AsInteger()},
                        " AND id_nota_entrada <> " + std::to_string(IdNota()) +
                            " AND date_part('year', data_emissao) = " +
                            std::to_string(DecodeDateTime(emissao.IsEmpty() ? Clock::Now() : emissao.AsDateTime()).Year)))
        return;
    MessageBox("Já existe uma nota com esse número para este fornecedor!", "Atenção", DialogIcon::Warning);
    edNumero->setFocus();
}

void TfrmDetalheNota::RateiaFreteSeguro() {
    if (!TemRegistro()) return;
    // The `vantre::` prefix is needed: without it the name would resolve to this method, which
    // hides the free function. AtualizaTotalNota and ReordenaItensNf call their namesakes in the
    // same way.
    vantre::RateiaFreteSeguro(tipo, ProjetoAtual().iEmp, IdNota(), Campo("valor_frete").AsFloat(),
                              Campo("valor_seguro").AsFloat(), Campo("valor_produtos").AsFloat());
}

void TfrmDetalheNota::AtualizaTotalNota() {
    // Outside edit mode the header fields must not be changed, so the call does nothing.
    if (!EmEdicao()) return;
    TotaisNotaSaida t;
    // Freight, insurance and product total go in with `t`, and the results are read back from it,
    // the product total included. They are only put in the record here; the row is written by the
    // next header save, which the item buttons for adding and changing do right after.
    t.valor_frete = Campo("valor_frete").AsFloat();
    t.valor_seguro = Campo("valor_seguro").AsFloat();
    t.valor_produtos = Campo("valor_produtos").AsFloat();
    vantre::AtualizaTotalNota(tipo, ProjetoAtual().iEmp, IdNota(), t);
    DefineCampo("valor_icms", t.valor_icms);
    DefineCampo("valor_base_icms", t.valor_base_icms);
    DefineCampo("valor_icms_sub", t.valor_icms_sub);
    DefineCampo("valor_base_icms_sub", t.valor_base_icms_sub);
    DefineCampo("valor_ipi", t.valor_ipi);
    DefineCampo("valor_despesas", t.valor_despesas);
    DefineCampo("valor_desconto", t.valor_desconto);
    DefineCampo("valor_pis", t.valor_pis);
    DefineCampo("valor_cofins", t.valor_cofins);
    DefineCampo("valor_produtos", t.valor_produtos);
    // Not part of the calculation: the withheld ICMS is set to zero at each recalculation.
    DefineCampo("valor_icms_retido", 0.0);
    DefineCampo("valor_total", t.valor_total);
}

void TfrmDetalheNota::ReordenaItensNf(const std::string& tabela) {
    vantre::ReordenaItensNf(tabela, ProjetoAtual().iEmp, IdNota());
}

bool TfrmDetalheNota::GravaCabecalho() {
    // With nothing being edited there is nothing to save, which counts as success. After a save
    // the record is put back in edit mode, because the form stays open and its buttons depend on
    // that state. False means that the save was refused and the caller must stop.
    if (!EmEdicao()) return true;
    if (!GravaRegistroCadastro()) return false;
    EditaRegistro();
    return true;
}

bool TfrmDetalheNota::GravaCabecalhoParaFilha() {
    // A new entry invoice is stored only with the user's consent, as a child row needs its header
    // first; answering no gives up the addition. Outgoing invoices are saved without asking.
    if (tipo.entrada && Estado() == TEstado::Inserindo &&
        MessageBox(kSalvarAntes, "Atenção", DialogIcon::Question, DialogButtons::YesNo) != DialogResult::Yes)
        return false;
    return GravaCabecalho();
}

void TfrmDetalheNota::btSalvarClick() {
    // Moves what is still in the edits into the record first, as the tests below read fields, not
    // widgets.
    if (!PostaEditores()) return;
    if (!tipo.entrada) {
        const std::string cfop = Trim(Campo("cfop").AsString());
        // Example: CFOP 5202 with no referenced document stops the save and opens tab 1, the
        // referenced documents page. The tab is chosen by position, so a page inserted before it
        // would need this index changed.
        if (kCfopsComReferencia.count(cfop) && qrDocRef->IsEmpty()) {
            MessageBox(Format("O CFOP %s exige que seja informadas as chaves dos documentos fiscais referenciados!",
                              {cfop}),
                       "Atenção", DialogIcon::Information);
            pgNota->setCurrentIndex(1);
            return;
        }
        // The list offers 1, 2, 3 and 9, so 0 means that nothing was chosen.
        if (Campo("indpres").AsInteger() == 0) {
            MessageBox("Selecione o indicador de presença!", "Atenção", DialogIcon::Information);
            cbIndPres->setFocus();
            return;
        }
    }
    if (!GravaRegistroCadastro()) return;
    // Tag 1 lets the code that opened the form see that the invoice was saved; btCancelarClick
    // leaves it untouched.
    Tag = 1;
    accept();
}

void TfrmDetalheNota::btCancelarClick() {
    // Gives up only the edit in progress. Header saves made earlier by the child buttons, and
    // child rows already added or removed, are not taken back here.
    if (EmEdicao()) CancelaRegistro();
    reject();
}

void TfrmDetalheNota::btAdicionarItemClick() {
    if (!GravaCabecalhoParaFilha()) return;
    // For an entry invoice or a first item the flag is true. Otherwise it repeats the
    // `efetuar_calculos` of the last item by number, a null counting as true. It is set before the
    // editor opens, and the query's cursor is left on the last row.
    ultima_flag_efetuar = qrItens->IsEmpty() || tipo.entrada ? true : [this] {
        qrItens->Last();
        return qrItens->FieldByName("efetuar_calculos").IsNull() || qrItens->FieldByName("efetuar_calculos").AsBoolean();
    }();
    EditaFilha<TfrmDetalheNotaSaidaItem, TfrmDetalheNotaEntradaItem>(tipo, this, tipo.classe_item, IdNota(), 0);
    // The steps build on each other: the editor has changed the items, the totals are computed
    // from them, the header is saved with those totals, and that save spreads freight and
    // insurance for an outgoing invoice. The lists are read last so that they show the result.
    // This runs even if the editor was closed without adding anything.
    AtualizaTotalNota();
    GravaCabecalho();
    AbreFilhas();
}

// Returns the item number of the grid's current row, or 0 when the list is empty, so stored items
// must be numbered from 1. With no current row (-1) the first one is taken. The query is moved to
// the same position first, which works because grid and query share one order.
int TfrmDetalheNota::ItemSelecionado(TDataGrid* grade, TQuery& q) {
    if (q.IsEmpty()) return 0;
    const int linha = grade->CurrentRow();
    q.SetRecNo(linha >= 0 ? linha : 0);
    return q.FieldByName("item").AsInteger();
}

void TfrmDetalheNota::btAlterarItemClick() {
    const int item = ItemSelecionado(grItens, *qrItens);
    if (!item) return;
    EditaFilha<TfrmDetalheNotaSaidaItem, TfrmDetalheNotaEntradaItem>(tipo, this, tipo.classe_item, IdNota(), item);
    AtualizaTotalNota();
    GravaCabecalho();
    AbreFilhas();
}

// Shared by the three lists. `totaliza` is true for items only, because referenced documents and
// duplicatas do not enter the invoice totals.
void TfrmDetalheNota::Remove(TDataGrid* grade, TQuery& q, const std::string& tabela, bool totaliza) {
    const int item = ItemSelecionado(grade, q);
    if (!item) {
        MessageBox("Nenhum item selecionado!", "Atenção", DialogIcon::Information);
        return;
    }
    // The default answer is No, so pressing Enter by habit does not delete the row.
    if (MessageBox(Format("Confirma a exclusão do item %d?", {item}), "Atenção", DialogIcon::Question,
                   DialogButtons::YesNo, DialogResult::No) != DialogResult::Yes)
        return;
    ExcluiItemNota(tabela, IdNota(), ProjetoAtual().iEmp, item);
    MessageBox("Item excluído!", "Atenção", DialogIcon::Information);
    if (totaliza) AtualizaTotalNota();
    AbreFilhas();
}

void TfrmDetalheNota::btRemoverItemClick() { Remove(grItens, *qrItens, tipo.itens, true); }

void TfrmDetalheNota::btAdicionarDocClick() {
    if (!GravaCabecalhoParaFilha()) return;
    EditaFilha<TfrmDetalheNotaSaidaDocReferenciado, TfrmDetalheNotaEntradaDocReferenciado>(tipo, this, tipo.classe_doc,
                                                                                           IdNota(), 0);
    AbreFilhas();
}

void TfrmDetalheNota::btAlterarDocClick() {
    if (const int item = ItemSelecionado(grDocRef, *qrDocRef))
        EditaFilha<TfrmDetalheNotaSaidaDocReferenciado, TfrmDetalheNotaEntradaDocReferenciado>(tipo, this,
                                                                                               tipo.classe_doc,
                                                                                               IdNota(), item);
    AbreFilhas();
}

void TfrmDetalheNota::btRemoverDocClick() { Remove(grDocRef, *qrDocRef, tipo.doc_referenciado, false); }

void TfrmDetalheNota::btAdicionarDupClick() {
    // The billing number and payment type may still be only in their edits, and both are read from
    // the record below.
    PostaEditores();
    if (tipo.entrada) {
        if (!GravaCabecalhoParaFilha()) return;
    } else {
        // The billing number is handed to the instalment form, so it must be there before the
        // header is saved.
        if (Trim(Campo("numero_fatura").AsString()).empty()) {
            MessageBox("Informe o número da fatura (Faturamento)!", "Atenção", DialogIcon::Information);
            return;
        }
        if (!GravaCabecalho()) return;
    }
    const int id = IdNota();
    double soma = 0;
    // Summed in the database and not from the grid, so it counts what is stored now; coalesce
    // turns "no rows" into 0.
    BuscaValorFloat(soma,
                    std::string("select coalesce(sum(valor), 0) from ") + tipo.duplicatas + " where " + tipo.chave +
                        "=:id and id_empresa=:emp",
                    {id, ProjetoAtual().iEmp}, "", false);
    const double total = Campo("valor_total").AsFloat();
    // More duplicatas are allowed only while they add up to less than the invoice. With a total of
    // 1000.00 and 600.00 stored the form opens; at 1000.00 the message appears. An entry invoice
    // adds one row by hand, an outgoing one opens the instalment generator, except with payment
    // type 2, where nothing opens.
    if (soma < total) {
        if (tipo.entrada) {
            EditaFilha<TfrmDetalheNotaSaidaDuplicata, TfrmDetalheNotaEntradaDuplicata>(tipo, this,
                                                                                       tipo.classe_duplicata, id, 0);
        } else if (Campo("tipo_pagamento").AsInteger() != 2) {
            TfrmDetalheNotaSaidaGeraParcelas tela(this, id, edNumeroFatura->text().toStdString(), total);
            ExibeModal(tela, "TfrmDetalheNotaSaidaGeraParcelas");
        }
    } else {
        MessageBox("O valor das duplicatas já atingiu o valor total da nota!", "Atenção", DialogIcon::Information);
    }
    AbreFilhas();
}

void TfrmDetalheNota::btAlterarDupClick() {
    // An empty list gives item 0 and skips the editor, which would otherwise open on a new row.
    if (const int item = ItemSelecionado(grDuplicatas, *qrDuplicatas))
        EditaFilha<TfrmDetalheNotaSaidaDuplicata, TfrmDetalheNotaEntradaDuplicata>(tipo, this, tipo.classe_duplicata,
                                                                                   IdNota(), item);
    AbreFilhas();
}

void TfrmDetalheNota::btRemoverDupClick() { Remove(grDuplicatas, *qrDuplicatas, tipo.duplicatas, false); }

void TfrmDetalheNota::btLimparDupClick() {
    if (tipo.entrada) return;
    // Clears all duplicatas of the invoice at once, so it asks first, with No as the default.
    if (MessageBox("Você deseja limpar os lançamentos de duplicatas desta fatura ?", "Atenção", DialogIcon::Question,
                   DialogButtons::YesNo, DialogResult::No) == DialogResult::Yes) {
        try {
            ExecutaSQLParametros("DELETE FROM NOTA_SAIDA_DUPLICATA where id_nota_saida = :id and id_empresa = :emp",
                                 {IdNota(), ProjetoAtual().iEmp});
        } catch (const std::exception&) {
            // The lists are read again before the error is raised, because the call after this
            // block is not reached when an exception leaves; the grid then shows what is really
            // stored.
            AbreFilhas();
            throw Exception("Houve um erro ao executar a limpeza das duplicatas!");
        }
    }
    AbreFilhas();
}

}  // namespace vantre
