/*
 * Builds and runs the editor of an outgoing invoice: a header bound to one row of nota_saida, tabs
 * for items, referenced documents and installments, and the totals. The constructor lays out the
 * widgets, ties them to fields, registers the field rules and save checks, and only then opens the
 * record and its child rows. Adding a child row saves the header first, so the row has a stored
 * invoice to belong to. A change of item recalculates the totals into the header and reloads the
 * child queries. The state shared by the methods is the current record, the four child queries and
 * the pointer to the innermost open screen.
 */
#include "invoices/uDetalheNotaSaida.h"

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
#include "invoices/uDetalheNotaSaidaDocReferenciado.h"
#include "invoices/uDetalheNotaSaidaDuplicata.h"
#include "invoices/uDetalheNotaSaidaGeraParcelas.h"
#include "invoices/uDetalheNotaSaidaItem.h"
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

// The screen built last and still alive, or null when none is open. Each instance remembers the
// one before it in anterior_, which makes a stack of open screens without a container.
TfrmDetalheNotaSaida* g_atual = nullptr;
// Captions below carry accents written as UTF-8 in the source, so they are converted explicitly
// and not through the locale.
QString Q(const char* s) { return QString::fromUtf8(s); }

// CFOPs that btSalvarClick accepts only with at least one row in qrDocRef. The comparison is on
// the exact trimmed text, so an entry here must be the four digits without a dot.
const std::set<std::string> kCfopsComReferencia{"5201", "5202", "5410", "5411", "5412", "5413", "5555", "5556",
                                                "6201", "6202", "6410", "6412", "6413", "6555", "6556"};
// Accepted values for the vehicle plate's state, compared exactly and in capitals; the plate field
// is bound with CaixaAlta() to match. An empty state is not looked up here, as the check skips it.
const std::set<std::string> kUFs{"AC", "AL", "AM", "AP", "BA", "CE", "DF", "ES", "GO", "MA", "MG", "MS", "MT", "PA", "PB",
                                 "PE", "PI", "PR", "RJ", "RN", "RO", "RR", "RS", "SC", "SE", "SP", "TO", "EX"};

}  // namespace

// Null when no invoice screen is open, so a caller has to test the result before using it.
TfrmDetalheNotaSaida* TfrmDetalheNotaSaida::Atual() { return g_atual; }

// The order of the blocks matters: widgets, then bindings, rules and checks, then the child
// queries and the button connections, and the record last. AbreFilhas dereferences the four
// queries and the grids, so opening the invoice any earlier would use pointers not yet set.
TfrmDetalheNotaSaida::TfrmDetalheNotaSaida(QWidget* sender, int id_usuario, int id_nota_saida)
    : TfrmModelo(sender), id_usuario_nota(id_usuario), id_nota_(id_nota_saida) {
    setObjectName("frmDetalheNotaSaida");
    setWindowTitle(Q("Nota Fiscal de Saída"));
    // The former screen is kept before g_atual is overwritten, because the destructor puts it
    // back. This works as long as screens are destroyed in the reverse order of their creation, as
    // nested modal windows are.
    anterior_ = g_atual;
    g_atual = this;

    auto* v = new QVBoxLayout(pnPrincipal);
    auto* cab = new QGridLayout;
    // Creates the editor on pnPrincipal even when it ends up on a tab: the layout it is later
    // added to moves it to the right parent. A size of 0 leaves Qt's own length limit in place.
    auto texto = [&](const char* nome, int tamanho = 0) {
        auto* e = new QLineEdit(pnPrincipal);
        e->setObjectName(nome);
        if (tamanho) e->setMaxLength(tamanho);
        return e;
    };
    auto lista = [&](const char* nome) {
        auto* c = new QComboBox(pnPrincipal);
        c->setObjectName(nome);
        return c;
    };
    auto busca = [&](const char* nome) {
        auto* b = new QToolButton(pnPrincipal);
        b->setObjectName(nome);
        b->setText("...");
        return b;
    };
    auto rotulo = [&](const char* nome) {
        auto* l = new QLabel(pnPrincipal);
        l->setObjectName(nome);
        return l;
    };
    edIdCliente = texto("edIdCliente", 10);
    btBuscaCliente = busca("btBuscaCliente");
    lbNomeCliente = rotulo("lbNomeCliente");
    lbCpfCnpj = rotulo("lbCpfCnpj");
    lbRgIe = rotulo("lbRgIe");
    lbEndereco = rotulo("lbEndereco");
    edNumero = texto("edNumero", 9);
    cbModelo = lista("cbModelo");
    edSerie = texto("edSerie", 2);
    cbFinalidade = lista("cbFinalidade");
    edDataEmissao = new TDateEdit(pnPrincipal);
    edDataEmissao->setObjectName("edDataEmissao");
    edDataSaida = new TDateEdit(pnPrincipal);
    edDataSaida->setObjectName("edDataSaida");
    cbIndPres = lista("cbIndPres");
    cbTipoConsumidor = lista("cbTipoConsumidor");
    edChave = texto("edChave");
    edCFOP = texto("edCFOP", 4);
    btBuscaCFOP = busca("btBuscaCFOP");
    lbDescricaoCFOP = rotulo("lbDescricaoCFOP");
    int linha = 0;
    // Puts a caption at `col` and its editor one column to the right, on the row held by `linha`,
    // which is captured by reference and moved on by the caller. With columns 0, 2 and 4, one row
    // takes three pairs in six grid columns.
    auto par = [&](const char* r, QWidget* w, int col, int span = 1) {
        cab->addWidget(new QLabel(Q(r), pnPrincipal), linha, col);
        cab->addWidget(w, linha, col + 1, 1, span);
    };
    par("Cliente", edIdCliente, 0);
    // The search button takes column 2, right after the editor in column 1, and the name spans
    // columns 3 to 5. The CFOP row below follows the same pattern.
    cab->addWidget(btBuscaCliente, linha, 2);
    cab->addWidget(lbNomeCliente, linha, 3, 1, 3);
    ++linha;
    par("CPF/CNPJ:", lbCpfCnpj, 0);
    par("RG/IE:", lbRgIe, 2);
    par("Endereço:", lbEndereco, 4);
    ++linha;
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
    par("CFOP", edCFOP, 0);
    cab->addWidget(btBuscaCFOP, linha, 2);
    cab->addWidget(lbDescricaoCFOP, linha, 3, 1, 3);
    v->addLayout(cab);

    auto* valores = new QGroupBox("Valores", pnPrincipal);
    auto* gv = new QGridLayout(valores);
    int c = 0;
    // Lays the values out six to a row, each with its caption above the editor, and counts the
    // position in `c`. The seventh, Valor Seguro, has c = 6, so its caption is at row 2 and its
    // editor at row 3, column 0; the thirteenth, Valor Total, has c = 12 and starts rows 4 and 5.
    // Inserting a value shifts the ones after it.
    auto valor = [&](const char* nome, const char* r, const std::string& campo, bool editavel) {
        auto* e = new TMoneyEdit(valores);
        e->setObjectName(nome);
        e->setReadOnly(!editavel);
        gv->addWidget(new QLabel(Q(r), valores), (c / 6) * 2, c % 6);
        gv->addWidget(e, (c / 6) * 2 + 1, c % 6);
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
    // Freight and insurance are the two values typed by the operator. The others are read-only
    // because AtualizaTotalNota writes them from the invoice's items.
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
    // Hands the page's layout back through `l`, so the caller can add a button row, or a form,
    // around the grid. The same variable serves all three grid pages, so a page has to be finished
    // before the next grade() call replaces it.
    auto grade = [&](QWidget* p, const char* nome, QVBoxLayout*& l) {
        l = new QVBoxLayout(p);
        auto* g = new TDataGrid(p);
        g->setObjectName(nome);
        g->SetColumnsFitWidth(true);
        l->addWidget(g, 1);
        return g;
    };
    // Creates the buttons through the addresses of the members and derives each caption from the
    // object name: the two letters "bt" are dropped and the start of the rest is compared.
    // "btAdicionarItem" gives "Adicionar"; a name that starts with none of the three verbs tested,
    // such as "btLimparDup", falls through to "Limpar". Auto-default is off so that Enter in a
    // dialog's editor does not press one of them.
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
        // Inserted at position 0, so the invoice number and payment type stand above the grid
        // although the grid was added to the layout first.
        l->insertLayout(0, f);
    }
    botoes(fat, l, {{&btAdicionarDup, "btAdicionarDup"}, {&btRemoverDup, "btRemoverDup"},
                    {&btAlterarDup, "btAlterarDup"}, {&btLimparDup, "btLimparDup"}});
    QWidget* info = pagina("Informações Complementares");
    meInfoComplementar = new QPlainTextEdit(info);
    meInfoComplementar->setObjectName("meInfoComplementar");
    (new QVBoxLayout(info))->addWidget(meInfoComplementar);
    QWidget* carta = pagina("Carta de Correção");
    {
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
        auto* f = new QFormLayout(transp);
        edIdTransportador = texto("edIdTransportador", 10);
        btBuscaTransportador = busca("btBuscaTransportador");
        lbNomeTransportador = rotulo("lbNomeTransportador");
        auto* h = new QHBoxLayout;
        h->addWidget(edIdTransportador);
        h->addWidget(btBuscaTransportador);
        h->addWidget(lbNomeTransportador, 1);
        f->addRow("Transportador", h);
        cbModalidadeFrete = lista("cbModalidadeFrete");
        f->addRow("Modalidade do frete", cbModalidadeFrete);
        // Returns the binding so that a call can add a mask or capitals to it, as the weights and
        // the plate do, while the others leave it as it is.
        auto campo = [&](const char* nome, const char* r, const std::string& col, int tam) {
            auto* e = texto(nome, tam);
            f->addRow(Q(r), e);
            return &Vincula(e, col, r);
        };
        campo("edNumeroVolumes", "Numeração dos volumes", "transp_numero_volumes", 20);
        campo("edQuantidadeVolumes", "Quantidade de volumes", "transp_quantidade_volumes", 9);
        campo("edEspecie", "Espécie", "transp_especie", 60);
        campo("edMarca", "Marca", "transp_marca", 60);
        campo("edPesoLiquido", "Peso líquido", "transp_peso_liquido", 15)->Mascara("#,##0.000");
        campo("edPesoBruto", "Peso bruto", "transp_peso_bruto", 15)->Mascara("#,##0.000");
        campo("edPlacaNumero", "Placa", "transp_placa_numero", 8)->CaixaAlta();
        // Kept in a member, unlike its neighbours, because the save check sends the focus back to
        // it when the state is not valid.
        edPlacaUF = texto("edPlacaUF", 2);
        f->addRow("UF da placa", edPlacaUF);
        Vincula(edPlacaUF, "transp_placa_uf", "UF da placa").CaixaAlta();
        campo("edRNTC", "RNTC (ANTT)", "transp_rntc", 20);
    }

    btCancelar = AdicionaBotao("btCancelar", "Cancelar");
    btSalvar = AdicionaBotao("btSalvar", "Salvar");

    PreencheLista(cbModelo, {{"NFE", 6}});
    // The numbers are what the record stores and what the code compares: the CFOP rule tests 0, 3
    // and 7, and NovoRegistro starts with 0. Changing a value here means changing those places
    // too.
    PreencheLista(cbFinalidade, {{"Normal (Saída)", 0}, {"Devolução (Saída)", 3}, {"Devolução (Entrada)", 7},
                                 {"Normal (Entrada)", 8}, {"Garantia (Saída)", 9}});
    // There is no entry with value 0, which btSalvarClick treats as nothing selected. A new
    // invoice starts with 9.
    PreencheLista(cbIndPres, {{"Operação presencial", 1}, {"Operação não presencial, pela Internet", 2},
                              {"Operação não presencial, Teleatendimento", 3}, {"Operação não presencial, outros", 9}});
    PreencheLista(cbTipoConsumidor, {{"Sim", std::string("S")}, {"Não", std::string("N")}});
    PreencheLista(cbTipoPagamento, {{"A Vista", 0}, {"A prazo", 1}, {"Sem Pagamento", 2}});
    PreencheLista(cbModalidadeFrete, {{"Por conta do emitente", 0}, {"Por conta do destinatário/remetente", 1},
                                      {"Por conta de terceiros", 2}, {"Próprio remetente", 3},
                                      {"Próprio destinatário", 4}, {"Sem frete", 9}});

    Tabela = "nota_saida";
    CampoChave = "id_nota_saida";
    CampoEmpresa = "id_empresa";
    // The key comes from NovoRegistro, which draws it from the sequence before the insert, so the
    // id is known while the invoice is still unsaved.
    ChaveDefinidaPelaTela = true;
    // The left joins keep the invoice readable when its customer, CFOP or carrier has no matching
    // row; the names are then null. Customer and carrier are matched by company as well as by id.
    // The address expression is repeated in VerificaDadosCliente, and both have to change together
    // or the label would differ between opening an invoice and choosing its customer.
    SqlSelect =
        "select ns.*, c.cli_002 as nome_cliente, c.cli_004 as cpf_cnpj_cliente, c.cli_005 as rg_ie_cliente,"
        " left(concat_ws(' ', c.cep_004, c.cli_008, c.cidade_desc), 100) as endereco_cliente,"
        " c.tipo_cliente, cf.cfop_descricao, t.nome_fantasia as nome_transportador, t.cnpj as cnpj_transportador,"
        " t.inscricao_estadual as ie_transportador from nota_saida ns"
        " left join clientes c on c.cli_001 = ns.id_cliente and c.emp_001 = ns.id_empresa"
        " left join cfop cf on cf.cfop_codigo = ns.cfop"
        " left join fornecedor t on t.id_fornecedor = ns.id_transportador and t.id_empresa = ns.id_empresa"
        " where ns.id_nota_saida = :id_nota_saida and ns.id_empresa = :id_empresa";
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
    Vincula(edChave, "chave_autorizacao", "Chave de autorização").Exibe();
    Vincula(edCFOP, "cfop", "CFOP", true);
    Vincula(lbDescricaoCFOP, "cfop_descricao");
    Vincula(edNumeroFatura, "numero_fatura", "Numero da Fatura");
    Vincula(cbTipoPagamento, "tipo_pagamento", "Tipo de Pagamento");
    Vincula(meInfoComplementar, "info_complementar", "Informações Complementares");
    Vincula(edIdTransportador, "id_transportador", "Transportador");
    Vincula(lbNomeTransportador, "nome_transportador");
    Vincula(cbModalidadeFrete, "transp_modalidade", "Modalidade do frete");
    // These fields come from the joined tables of SqlSelect. They are taken out of the write so
    // that the insert and update of nota_saida do not name them.
    for (const char* n : {"nome_cliente", "cpf_cnpj_cliente", "rg_ie_cliente", "endereco_cliente", "tipo_cliente",
                          "cfop_descricao", "nome_transportador", "cnpj_transportador", "ie_transportador"})
        NaoGrava(n);

    RegraCampo("id_cliente", [this] { VerificaDadosCliente(); });
    // Keeps the three carrier fields in step with the id. An emptied id clears them; an id that is
    // not a supplier of the current company is refused with a message and emptied.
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
    // Accepts a CFOP that exists in the table and suits the purpose of the invoice, and fills its
    // description. A refused code is cleared together with the description, so the two never
    // disagree after this rule.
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
        const int finalidade = Campo("finalidade").AsInteger();
        // Reading the first character is possible because the empty code has already returned.
        // With purpose 0, 3 or 7 the code must begin with 5 or 6: "1202" is cleared under purpose
        // 3 but kept under 8. The purpose is the one in the record at the moment the rule runs.
        if (cfop[0] != '5' && cfop[0] != '6' && (finalidade == 0 || finalidade == 3 || finalidade == 7)) {
            MessageBox("O CFOP informado não é de saída!", "Atenção", DialogIcon::Information);
            DefineCampo("cfop", Null);
            DefineCampo("cfop_descricao", Null);
            return;
        }
        DefineCampo("cfop_descricao", descricao);
    });
    // Both typed values enter the invoice total, so a change in either one recalculates it.
    // AtualizaTotalNota does not write freight or insurance back, so these rules do not set
    // themselves off again.
    RegraCampo("valor_frete", [this] { AtualizaTotalNota(); });
    RegraCampo("valor_seguro", [this] { AtualizaTotalNota(); });
    // The checks stop at the first refusal, which names the problem and gives the editor to return
    // to. They also apply to the saves made by GravaCabecalho, so a condition that can only be met
    // after the header is stored does not belong here; see btSalvarClick.
    Verificacao([this] {
        const std::string uf = Trim(Campo("transp_placa_uf").AsString());
        if (!uf.empty() && !kUFs.count(uf))
            return Recusa("UF da placa do veículo de transporte inválida!", edPlacaUF, "Atenção",
                          DialogIcon::Information);
        if (Trim(Campo("cfop").AsString()).empty())
            return Recusa("Preencha o campo CFOP!", edCFOP, "Atenção", DialogIcon::Information);
        // A number another invoice of the series holds (one typed, or a counter behind the stored
        // numbers) is told in its own words before the insert; the number is taken with the insert.
        if (Estado() == TEstado::Inserindo) {
            // Limited to inserts because an invoice already stored would find its own row under
            // the same company, series and number and be refused. The series is edited as text but
            // compared as an integer.
            const int numero = Campo("numero").AsInteger(), serie = Campo("serie").AsInteger();
            if (ExisteRegistro(ConexaoPadrao(), "nota_saida", {"id_empresa", "serie", "numero"},
                               {ProjetoAtual().iEmp, serie, numero}, ""))
                return Recusa(Format("O número %d da série %d já pertence a outra nota fiscal. Informe outro número.",
                                     {numero, serie}),
                              edNumero, "Atenção", DialogIcon::Information);
        }
        return true;
    });

    // One query for each kind of child row. They live as long as the screen and are reopened in
    // AbreFilhas; the payments query is loaded with the rest but has no grid here.
    qrItens = CriaQuery();
    qrDocRef = CriaQuery();
    qrDuplicatas = CriaQuery();
    qrPagamentos = CriaQuery();
    grItens->SetDataSet(*qrItens);
    // The field names must match the select in AbreFilhas. "peso" and "subtotal" are computed
    // there and are not stored columns, as are "tipo_documento" and "tipo" in the two grids below.
    grItens->SetColumns({{"item", "Item", 40, {}, {}},
                         {"mat_004", "Código", 80, {}, {}},
                         {"mat_003", "Descrição", 200, {}, {}},
                         {"cst", "CST", 40, {}, {}},
                         {"cfop", "CFOP", 50, {}, {}},
                         {"quantidade", "Qtde", 60, {}, "#,##0.000"},
                         {"peso", "Peso", 60, {}, "#,##0.000"},
                         {"valor_unitario", "Vlr. Unit.", 70, {}, "#,##0.00"},
                         {"subtotal", "Subtotal", 70, {}, "#,##0.00"},
                         {"valor_desconto", "Desconto", 70, {}, "#,##0.00"},
                         {"valor_total", "Total", 70, {}, "#,##0.00"},
                         {"valor_icms", "ICMS", 60, {}, "#,##0.00"},
                         {"valor_ipi", "IPI", 60, {}, "#,##0.00"}});
    grDocRef->SetDataSet(*qrDocRef);
    grDocRef->SetColumns({{"item", "Item", 40, {}, {}},
                          {"tipo_documento", "Tipo", 120, {}, {}},
                          {"chave_nfe", "Chave", 300, {}, {}},
                          {"numero_ecf", "Número do ECF", 80, {}, {}},
                          {"numero_cupom_ecf", "Cupom", 80, {}, {}}});
    grDuplicatas->SetDataSet(*qrDuplicatas);
    grDuplicatas->SetColumns({{"item", "Item", 40, {}, {}},
                              {"numero_duplicata", "Número", 100, {}, {}},
                              {"valor", "Valor", 80, {}, "#,##0.00"},
                              {"data_vencimento", "Vencimento", 90, Qt::AlignCenter, "dd/mm/yyyy"},
                              {"tipo", "Tipo", 90, {}, {}}});

    // Connects a button to a method through RunGuarded, since a C++ exception must not travel
    // through Qt's event dispatch. The search buttons below do the same by hand.
    auto liga = [this](QAbstractButton* b, void (TfrmDetalheNotaSaida::*acao)()) {
        connect(b, &QAbstractButton::clicked, this, [this, acao] { RunGuarded([this, acao] { (this->*acao)(); }); });
    };
    liga(btSalvar, &TfrmDetalheNotaSaida::btSalvarClick);
    liga(btCancelar, &TfrmDetalheNotaSaida::btCancelarClick);
    liga(btAdicionarItem, &TfrmDetalheNotaSaida::btAdicionarItemClick);
    liga(btAlterarItem, &TfrmDetalheNotaSaida::btAlterarItemClick);
    liga(btRemoverItem, &TfrmDetalheNotaSaida::btRemoverItemClick);
    liga(btAdicionarDoc, &TfrmDetalheNotaSaida::btAdicionarDocClick);
    liga(btAlterarDoc, &TfrmDetalheNotaSaida::btAlterarDocClick);
    liga(btRemoverDoc, &TfrmDetalheNotaSaida::btRemoverDocClick);
    liga(btAdicionarDup, &TfrmDetalheNotaSaida::btAdicionarDupClick);
    liga(btAlterarDup, &TfrmDetalheNotaSaida::btAlterarDupClick);
    liga(btRemoverDup, &TfrmDetalheNotaSaida::btRemoverDupClick);
    liga(btLimparDup, &TfrmDetalheNotaSaida::btLimparDupClick);
    // Offers the current company's customers with sit_001 = 4. The chosen code goes into
    // id_cliente, the same field a typed code goes to, so the customer's rule applies to both. If
    // the search returns false the field keeps its value.
    connect(btBuscaCliente, &QToolButton::clicked, this, [this] {
        RunGuarded([this] {
            if (!EmEdicao()) return;
            edIdCliente->setFocus();
            Variant v;
            if (PesquisaRegistro(this,
                                 "select cli_001, cli_002, cli_012, cli_013, fn_situacoes(sit_001), tipo_cliente"
                                 " from clientes",
                                 ArrayInt({0, 1, 2, 3}), ArrayStr({"Código", "Cliente", "Telefone 1", "Telefone 2"}), 0,
                                 1, " sit_001=4 and emp_001=" + std::to_string(ProjetoAtual().iEmp), v))
                DefineCampo("id_cliente", v);
        });
    });
    // The filter is empty because the CFOP table is not divided by company. The list shows codes
    // of all kinds; whether the chosen one suits the invoice's purpose is decided by the rule of
    // the field.
    connect(btBuscaCFOP, &QToolButton::clicked, this, [this] {
        RunGuarded([this] {
            if (!EmEdicao()) return;
            edCFOP->setFocus();
            Variant v;
            if (PesquisaRegistro(this, "select cfop_codigo, cfop_descricao from cfop", ArrayInt({0, 1}),
                                 ArrayStr({"CFOP", "Descrição"}), 0, 0, "", v))
                DefineCampo("cfop", v);
        });
    });
    // Carriers are rows of the supplier table, so the search lists suppliers of the current
    // company with id_situacao = 4.
    connect(btBuscaTransportador, &QToolButton::clicked, this, [this] {
        RunGuarded([this] {
            if (!EmEdicao()) return;
            edIdTransportador->setFocus();
            Variant v;
            if (PesquisaRegistro(this,
                                 "select id_fornecedor, nome_fantasia, razao_social, case when tipo_pessoa='J' then"
                                 " 'Jurídica' else 'Física' end, fn_situacoes(id_situacao) from fornecedor",
                                 ArrayInt({0, 1, 2, 3, 4}),
                                 ArrayStr({"Código", "Fornecedor", "Razão Social", "Tipo", "Status"}), 0, 1,
                                 " id_situacao=4 and id_empresa=" + std::to_string(ProjetoAtual().iEmp), v))
                DefineCampo("id_transportador", v);
        });
    });

    resize(1000, 720);
    AbreRegistro(id_nota_saida);
    if (id_nota_saida != 0 && TemRegistro()) {
        // An existing invoice goes straight into editing unless its situation is 2 or 11; those
        // stay open for reading. An id of 0 is a new invoice and does not pass through here.
        const int situacao = Campo("id_situacao").AsInteger();
        if (situacao != 2 && situacao != 11) EditaRegistro();
    }
    // For a new invoice the id just drawn from the sequence matches no child rows, so the grids
    // start empty.
    AbreFilhas();
    pgNota->setCurrentIndex(0);
    // Comes after EditaRegistro, because the buttons follow the editing state that call sets.
    ValidaBotoes();
}

// Gives the place back to the screen that was open before this one, or null if there was none.
TfrmDetalheNotaSaida::~TfrmDetalheNotaSaida() { g_atual = anterior_; }

// Fills a new invoice. The id comes from the sequence and is used up even if the operator cancels.
// The number is only a proposal, the company's counter plus one: with the counter at 120 the
// invoice shows 121, and so would a second screen opened meanwhile. It is taken in GravaRegistro,
// so a cancelled invoice leaves the counter alone.
void TfrmDetalheNotaSaida::NovoRegistro() {
    const int empresa = ProjetoAtual().iEmp;
    int id = 0;
    BuscaValorInteiro(id, "select nextval('nota_saida_id_nota_saida_seq')", {}, "", false);
    DefineCampo("id_nota_saida", id);
    int numero = 0, serie = 1;
    BuscaValorInteiro(numero, "select coalesce(numero_nfe, 0) from empresas where emp_001=:emp", {empresa}, "", false);
    BuscaValorInteiro(serie, "select coalesce(serie_nfe, 1) from empresas where emp_001=:emp", {empresa}, "", false);
    DefineCampo("numero", numero + 1);
    DefineCampo("serie", serie);
    // The billing number starts equal to the invoice number but is a separate text field, so a
    // number changed later by the operator does not carry over to it.
    DefineCampo("numero_fatura", IntToStr(numero + 1));
    DefineCampo("id_empresa", empresa);
    DefineCampo("modelo_especie", 6);
    DefineCampo("id_usuario", id_usuario_nota);
    // The time is cut off, as the field holds and shows a plain date.
    DefineCampo("data_emissao", DateOf(Clock::Now()));
    DefineCampo("finalidade", 0);
    DefineCampo("indpres", 9);
    DefineCampo("id_situacao", 0);
    DefineCampo("info_complementar", LerTextoXML("EDNFEINFOCOMPLEMENTARPADRAO", ArquivoConfiguracao(), ""));
    // The configured CFOP is set after the purpose because the CFOP rule reads it. A blank setting
    // leaves the field empty for the operator, and the save check then asks for it.
    const std::string cfop = LerTextoXML("EDNFECFOPSAIDAPADRAO", ArquivoConfiguracao(), "");
    if (!Trim(cfop).empty()) DefineCampo("cfop", Trim(cfop));
}

void TfrmDetalheNotaSaida::GravaRegistro(bool inserindo) {
    // The number under the company row's lock, in the insert's transaction and before the insert
    // (the row itself would hold it): a number in use is refused, the counter never goes back.
    if (inserindo)
        TomarNumeroNotaSaida(ConexaoPadrao(), ProjetoAtual().iEmp, Campo("numero").AsInteger(), Campo("serie").AsInteger());
    // An edit comes straight here: its number was taken when the invoice was inserted.
    TRegistroCadastro::GravaRegistro(inserindo);
}

// After a save the id is copied from the record, which matters for a new invoice, opened with 0.
// The freight and insurance are apportioned here, after the write, so that they follow the header
// values just stored.
void TfrmDetalheNotaSaida::AposGravacao(bool) {
    id_nota_ = Campo("id_nota_saida").AsInteger();
    AbreFilhas();
    RateiaFreteSeguro();
}

// Reopens all four child queries for the current invoice and company and refreshes the grids; it
// is called after whatever may have changed a child row. Values are passed in the order the names
// appear in the SQL, id and then company. Ordering by item gives the grid rows a fixed order, on
// which the methods that turn a grid row into a record rely.
void TfrmDetalheNotaSaida::AbreFilhas() {
    const int id = Campo("id_nota_saida").AsInteger();
    const int emp = ProjetoAtual().iEmp;
    // Weight and subtotal are worked out from the quantity: 3 units of 0.5 kg at 10.00 show 1.5
    // and 30.00. The subtotal is before the discount. An item whose product is not found still
    // appears, with code and description empty.
    AbreSQL(*qrItens,
            "select i.*, m.mat_004, m.mat_003, i.peso_unitario_liquido * i.quantidade as peso,"
            " i.valor_unitario * i.quantidade as subtotal from nota_saida_item i"
            " left join materiais m on m.mat_001 = i.id_material and m.emp_001 = i.id_empresa"
            " where i.id_nota_saida = :id and i.id_empresa = :emp order by i.item",
            {id, emp});
    // The stored document type is turned into a readable text; a value other than the two listed
    // gives null and an empty cell. The installments below do the same with their payment type.
    AbreSQL(*qrDocRef,
            "select d.*, case d.tipo_doc when 'ECF' then 'Cupom fiscal (ECF)' when 'NFE' then 'SAT / NFe' end as"
            " tipo_documento from nota_saida_doc_referenciado d where d.id_nota_saida = :id and d.id_empresa = :emp"
            " order by d.item",
            {id, emp});
    AbreSQL(*qrDuplicatas,
            "select d.*, case d.tipo_pagamento when '01' then 'DINHEIRO' when '15' then 'BOLETO' end as tipo"
            " from nota_saida_duplicata d where d.id_nota_saida = :id and d.id_empresa = :emp order by d.item",
            {id, emp});
    AbreSQL(*qrPagamentos,
            "select p.*, f.for_002 from nota_saida_pagamentos p left join formapgto f on f.for_001 = p.id_forma and"
            " f.emp_001 = p.id_empresa where p.id_nota_saida = :id and p.id_empresa = :emp order by p.item",
            {id, emp});
    // The grids do not follow the queries by themselves here: their models are reloaded once all
    // the queries are open again.
    for (TDataGrid* g : {grItens, grDocRef, grDuplicatas}) g->Model().Reload();
}

// Enables the listed buttons while the record is being edited and disables them when it is open
// for reading. btCancelar is left out so that an invoice that cannot be edited can still be
// closed. Call it again after a change of the editing state.
void TfrmDetalheNotaSaida::ValidaBotoes() {
    const bool e = EmEdicao();
    for (QAbstractButton* b : std::initializer_list<QAbstractButton*>{
             btSalvar, btAdicionarItem, btRemoverItem, btAlterarItem, btAdicionarDoc, btRemoverDoc, btAlterarDoc,
             btAdicionarDup, btRemoverDup, btAlterarDup, btBuscaCliente, btBuscaCFOP, btBuscaTransportador})
        if (b) b->setEnabled(e);
}

// Copies the customer's data into the display fields after id_cliente changes. An empty id clears
// them; an id not found in the current company is reported and emptied.
void TfrmDetalheNotaSaida::VerificaDadosCliente() {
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
    // The customer's type replaces what was chosen in "Cliente Final?", with 'S' when the register
    // has none. The operator can change it afterwards, but choosing a customer again overwrites
    // that change.
    DefineCampo("tipo_consumidor", q.FieldByName("tipo_cliente").Value());
}

void TfrmDetalheNotaSaida::RateiaFreteSeguro() {
    if (!TemRegistro()) return;
    // The qualified name is needed: inside the class, the method of the same name hides the free
    // function, and the call would not compile. AtualizaTotalNota and ReordenaItensNf call theirs
    // in the same way.
    vantre::RateiaFreteSeguro(ProjetoAtual().iEmp, Campo("id_nota_saida").AsInteger(), Campo("valor_frete").AsFloat(),
                              Campo("valor_seguro").AsFloat(), Campo("valor_produtos").AsFloat());
}

// Recalculates the header's values. Freight, insurance and products go in through `t`, the free
// function fills in the rest, and the results are copied to the record. Nothing is written to the
// invoice row by these assignments; that waits for the next save. Outside editing it returns at
// once, so an invoice open for reading keeps its stored values.
void TfrmDetalheNotaSaida::AtualizaTotalNota() {
    if (!EmEdicao()) return;
    TotaisNotaSaida t;
    t.valor_frete = Campo("valor_frete").AsFloat();
    t.valor_seguro = Campo("valor_seguro").AsFloat();
    t.valor_produtos = Campo("valor_produtos").AsFloat();
    vantre::AtualizaTotalNota(ProjetoAtual().iEmp, Campo("id_nota_saida").AsInteger(), t);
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
    // Not part of the calculated totals, so it is set to zero explicitly at each recalculation.
    DefineCampo("valor_icms_retido", 0.0);
    DefineCampo("valor_total", t.valor_total);
}

void TfrmDetalheNotaSaida::ReordenaItensNf(const std::string& tabela) {
    vantre::ReordenaItensNf(tabela, ProjetoAtual().iEmp, Campo("id_nota_saida").AsInteger());
}

// Saves the header without ending the work on it: the record is stored and put back into editing.
// A new invoice is therefore inserted, and its number taken, when the first child row is added and
// not just at btSalvar. False means the save was refused, and a caller about to open a child
// editor must stop, as there may be no invoice row yet. With nothing in edit it returns true.
bool TfrmDetalheNotaSaida::GravaCabecalho() {
    if (!EmEdicao()) return true;
    if (!GravaRegistroCadastro()) return false;
    EditaRegistro();
    return true;
}

void TfrmDetalheNotaSaida::btSalvarClick() {
    // The editor with the focus may hold text not yet in the record, and the checks below read the
    // record.
    if (!PostaEditores()) return;
    const std::string cfop = Trim(Campo("cfop").AsString());
    // Checked here and not among the save checks: adding a referenced document saves the header
    // first, so a check there would refuse the very step that satisfies it. With CFOP 5202 and no
    // documents, the operator is taken to tab 1, the documents page, and nothing is saved.
    if (kCfopsComReferencia.count(cfop) && qrDocRef->IsEmpty()) {
        MessageBox(Format("O CFOP %s exige que seja informadas as chaves dos documentos fiscais referenciados!", {cfop}),
                   "Atenção", DialogIcon::Information);
        pgNota->setCurrentIndex(1);
        return;
    }
    if (Campo("indpres").AsInteger() == 0) {
        MessageBox("Selecione o indicador de presença!", "Atenção", DialogIcon::Information);
        cbIndPres->setFocus();
        return;
    }
    if (!GravaRegistroCadastro()) return;
    // Set only once the save has succeeded, just before the window closes; a refused save leaves
    // the window open and Tag untouched.
    Tag = 1;
    accept();
}

// The pending edit is dropped before the window closes. An invoice open for reading has none and
// just closes.
void TfrmDetalheNotaSaida::btCancelarClick() {
    if (EmEdicao()) CancelaRegistro();
    reject();
}

void TfrmDetalheNotaSaida::btAdicionarItemClick() {
    if (!GravaCabecalho()) return;
    // Remembers the calculation flag of the last item, so that a new line can follow it. With no
    // items, or with a null flag, it is true; if the last item has false, it is false. The lambda
    // runs only when there are items, since it moves the query to the last one.
    ultima_flag_efetuar = qrItens->IsEmpty() ? true : [this] {
        qrItens->Last();
        return qrItens->FieldByName("efetuar_calculos").IsNull() || qrItens->FieldByName("efetuar_calculos").AsBoolean();
    }();
    TfrmDetalheNotaSaidaItem tela(this, Campo("id_nota_saida").AsInteger(), 0);
    ExibeModal(tela, "TfrmDetalheNotaSaidaItem");
    // The totals are recalculated before the save, or the header would be stored with the old
    // ones. The save reloads the children and then apportions freight and insurance, so the final
    // AbreFilhas is what shows any values the apportionment changed. All this runs however the
    // item editor was closed.
    AtualizaTotalNota();
    GravaCabecalho();
    AbreFilhas();
}

void TfrmDetalheNotaSaida::btAlterarItemClick() {
    if (qrItens->IsEmpty()) return;
    const int linha = grItens->CurrentRow();
    // The query's position is not tied to the grid's selection, and other methods move it, so it
    // is set from the selected row before the item number is read. A negative row, no selection,
    // becomes the first one.
    qrItens->SetRecNo(linha >= 0 ? linha : 0);
    TfrmDetalheNotaSaidaItem tela(this, Campo("id_nota_saida").AsInteger(), qrItens->FieldByName("item").AsInteger());
    ExibeModal(tela, "TfrmDetalheNotaSaidaItem");
    AtualizaTotalNota();
    GravaCabecalho();
    AbreFilhas();
}

// Deletes the selected row of any of the three grids, after a confirmation whose default is No.
// `q` must be the query shown in `grade`, and `tabela` the table it reads, since the row is found
// by its place in the grid and deleted by invoice, company and item number. `totaliza` is true
// just for items, as the other two tables do not enter the totals.
void TfrmDetalheNotaSaida::Remove(TDataGrid* grade, TQuery& q, const std::string& tabela, bool totaliza) {
    if (q.IsEmpty()) {
        MessageBox("Nenhum item selecionado!", "Atenção", DialogIcon::Information);
        return;
    }
    const int linha = grade->CurrentRow();
    q.SetRecNo(linha >= 0 ? linha : 0);
    // Read before the deletion, while the query still stands on the row; it serves both the
    // question and the delete.
    const int item = q.FieldByName("item").AsInteger();
    if (MessageBox(Format("Confirma a exclusão do item %d?", {item}), "Atenção", DialogIcon::Question,
                   DialogButtons::YesNo, DialogResult::No) != DialogResult::Yes)
        return;
    ExcluiItemNotaSaida(tabela, Campo("id_nota_saida").AsInteger(), ProjetoAtual().iEmp, item);
    MessageBox("Item excluído!", "Atenção", DialogIcon::Information);
    if (totaliza) AtualizaTotalNota();
    AbreFilhas();
}

void TfrmDetalheNotaSaida::btRemoverItemClick() { Remove(grItens, *qrItens, "nota_saida_item", true); }

void TfrmDetalheNotaSaida::btAdicionarDocClick() {
    // The header is saved first so that the document has an invoice to belong to. No totals are
    // recalculated afterwards, because referenced documents carry no value of the invoice.
    if (!GravaCabecalho()) return;
    TfrmDetalheNotaSaidaDocReferenciado tela(this, Campo("id_nota_saida").AsInteger(), 0);
    ExibeModal(tela, "TfrmDetalheNotaSaidaDocReferenciado");
    AbreFilhas();
}

void TfrmDetalheNotaSaida::btAlterarDocClick() {
    if (qrDocRef->IsEmpty()) return;
    const int linha = grDocRef->CurrentRow();
    qrDocRef->SetRecNo(linha >= 0 ? linha : 0);
    TfrmDetalheNotaSaidaDocReferenciado tela(this, Campo("id_nota_saida").AsInteger(),
                                             qrDocRef->FieldByName("item").AsInteger());
    ExibeModal(tela, "TfrmDetalheNotaSaidaDocReferenciado");
    AbreFilhas();
}

void TfrmDetalheNotaSaida::btRemoverDocClick() { Remove(grDocRef, *qrDocRef, "nota_saida_doc_referenciado", false); }

void TfrmDetalheNotaSaida::btAdicionarDupClick() {
    // Brings a billing number still being typed into the record before it is tested.
    PostaEditores();
    if (Trim(Campo("numero_fatura").AsString()).empty()) {
        MessageBox("Informe o número da fatura (Faturamento)!", "Atenção", DialogIcon::Information);
        return;
    }
    if (!GravaCabecalho()) return;
    const int id = Campo("id_nota_saida").AsInteger();
    // The sum is taken from the database after the header is saved. With a total of 300.00,
    // installments adding up to 200.00 still allow the generator to open, while 300.00 brings the
    // message instead. An invoice with a total of zero also gets the message, as 0 is not below 0.
    double soma = 0;
    BuscaValorFloat(soma, "select coalesce(sum(valor), 0) from nota_saida_duplicata where id_nota_saida=:id and"
                          " id_empresa=:emp",
                    {id, ProjetoAtual().iEmp}, "", false);
    const double total = Campo("valor_total").AsFloat();
    if (soma < total) {
        // Type 2 is "Sem Pagamento" in the list above: no installments are generated and no
        // message is shown.
        if (Campo("tipo_pagamento").AsInteger() != 2) {
            TfrmDetalheNotaSaidaGeraParcelas tela(this, id, edNumeroFatura->text().toStdString(), total);
            ExibeModal(tela, "TfrmDetalheNotaSaidaGeraParcelas");
        }
    } else {
        MessageBox("O valor das duplicatas já atingiu o valor total da nota!", "Atenção", DialogIcon::Information);
    }
    AbreFilhas();
}

void TfrmDetalheNotaSaida::btAlterarDupClick() {
    if (qrDuplicatas->IsEmpty()) return;
    const int linha = grDuplicatas->CurrentRow();
    // Same positioning as in btAlterarItemClick: the grid's row decides which installment is
    // opened, the first one if none is selected.
    qrDuplicatas->SetRecNo(linha >= 0 ? linha : 0);
    TfrmDetalheNotaSaidaDuplicata tela(this, Campo("id_nota_saida").AsInteger(),
                                       qrDuplicatas->FieldByName("item").AsInteger());
    ExibeModal(tela, "TfrmDetalheNotaSaidaDuplicata");
    AbreFilhas();
}

void TfrmDetalheNotaSaida::btRemoverDupClick() { Remove(grDuplicatas, *qrDuplicatas, "nota_saida_duplicata", false); }

// Deletes all the invoice's installments at once, without going through Remove, after a
// confirmation whose default is No.
void TfrmDetalheNotaSaida::btLimparDupClick() {
    if (MessageBox("Você deseja limpar os lançamentos de duplicatas desta fatura ?", "Atenção", DialogIcon::Question,
                   DialogButtons::YesNo, DialogResult::No) == DialogResult::Yes) {
        try {
            ExecutaSQLParametros("DELETE FROM NOTA_SAIDA_DUPLICATA where id_nota_saida = :id and id_empresa = :emp",
                                 {Campo("id_nota_saida").AsInteger(), ProjetoAtual().iEmp});
        } catch (const std::exception&) {
            // Reloaded before the throw because the exception skips the call at the end of the
            // method, and the grid should show what is really stored. The message replaces the
            // database's own error text.
            AbreFilhas();
            throw Exception("Houve um erro ao executar a limpeza das duplicatas!");
        }
    }
    AbreFilhas();
}

}  // namespace vantre
