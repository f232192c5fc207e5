/*
 * Edits one line of an outgoing invoice: the product, its amounts, its tax codes and the taxes
 * worked out from them. The constructor binds each edit to a column and attaches rules to fields,
 * and those rules drive the dialog from then on. Choosing a product copies its data into the line,
 * entering a code looks up its description, and changing a calculation input runs
 * qrCadastroCalcFields, which passes the line through CalcularItemNotaSaida and writes the results
 * back. The invoice's tax regime, CFOP, purpose and customer state are read once, before the
 * record opens. The open invoice editor supplies the default of the calculation flag and may
 * receive a note about a reduced tax base.
 */
#include "invoices/uDetalheNotaSaidaItem.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include "base/Dialogs.h"
#include "base/Format.h"
#include "base/Rounding.h"
#include "base/Text.h"
#include "invoices/CalculoNotaSaida.h"
#include "invoices/FilhasNota.h"
#include "invoices/uDetalheNotaSaida.h"
#include "shell/db/Funcao_DB.h"
#include "shell/db/uProjeto.h"
#include "shell/forms/uBuscaRegistro.h"
#include "ui/Edits.h"
#include "ui/EventBoundary.h"

namespace vantre {

namespace {
QString Q(const char* s) { return QString::fromUtf8(s); }
}  // namespace

// Gives back the money edit as a plain QLineEdit, already barred from negative values; `leitura`
// only locks typing, so the program can still fill the field.
QLineEdit* TfrmDetalheNotaSaidaItem::Numero(QWidget* pai, const char* nome, int decimais, bool leitura) {
    auto* e = new TMoneyEdit(pai, decimais);
    e->setObjectName(nome);
    e->setReadOnly(leitura);
    SemNegativo(e);
    return e;
}

TfrmDetalheNotaSaidaItem::TfrmDetalheNotaSaidaItem(QWidget* sender, int id_nota, int id_tabela)
    : TfrmModeloCadastroSimples(sender, "item", "id_situacao", id_tabela, false, false, false, "id_nota_saida", id_nota),
      id_nota_(id_nota) {
    setObjectName("frmDetalheNotaSaidaItem");
    setWindowTitle(Q("Nota Fiscal de Saida - Item"));
    btNovo->setVisible(false);
    btEditar->setVisible(false);
    btExcluir->setVisible(false);
    auto* v = new QVBoxLayout(pnPrincipal);

    auto* prod = new QGridLayout;
    edIdMaterial = new QLineEdit(pnPrincipal);
    edIdMaterial->setObjectName("edIdMaterial");
    btBuscaMaterial = new QToolButton(pnPrincipal);
    btBuscaMaterial->setObjectName("btBuscaMaterial");
    btBuscaMaterial->setText("...");
    lbCodigoMaterial = new QLabel(pnPrincipal);
    lbDescricaoMaterial = new QLabel(pnPrincipal);
    lbEstoque = new QLabel(pnPrincipal);
    prod->addWidget(new QLabel("Produto", pnPrincipal), 0, 0);
    prod->addWidget(edIdMaterial, 0, 1);
    prod->addWidget(btBuscaMaterial, 0, 2);
    prod->addWidget(lbCodigoMaterial, 0, 3);
    prod->addWidget(lbDescricaoMaterial, 0, 4, 1, 3);
    prod->addWidget(new QLabel("Estoque", pnPrincipal), 0, 7);
    prod->addWidget(lbEstoque, 0, 8);
    int col = 0;
    // Puts the caption in row 1 and its edit below it in row 2, then moves to the next column; the
    // order of the calls is the order on the screen.
    auto textoProd = [&](const char* nome, const char* r, const std::string& campo, int tam, bool obrig = false) {
        auto* e = new QLineEdit(pnPrincipal);
        e->setObjectName(nome);
        e->setMaxLength(tam);
        prod->addWidget(new QLabel(Q(r), pnPrincipal), 1, col);
        prod->addWidget(e, 2, col++);
        return &Vincula(e, campo, r, obrig);
    };
    textoProd("edUnidade", "Unidade", "unidade", 6, true);
    textoProd("edSerial", "Serial", "serial", 60);
    textoProd("edNumeracao", "Numeração", "numeracao", 60);
    textoProd("edNCM", "NCM", "ncm", 8, true);
    textoProd("edComplemento", "Complemento", "complemento_descricao", 200);
    textoProd("edCodigoANP", "Código ANP", "codigo_anp", 9);
    v->addLayout(prod);

    auto* grupos = new QGridLayout;
    int g = 0;
    // Groups fill the grid three to a row in the order they are created: the third, number 2,
    // lands in row 0, column 2, and the fourth, number 3, starts row 1.
    auto grupo = [&](const char* titulo) {
        auto* b = new QGroupBox(Q(titulo), pnPrincipal);
        grupos->addWidget(b, g / 3, g % 3);
        ++g;
        return new QFormLayout(b);
    };
    // The display mask follows the number of decimals, and values other than 3 or 4 get the
    // two-decimal mask. A read-only field is also marked with Exibe on its binding.
    auto numero = [&](QFormLayout* f, const char* nome, const char* r, const std::string& campo, int dec,
                      bool leitura = false, bool obrig = false) {
        QLineEdit* e = Numero(f->parentWidget(), nome, dec, leitura);
        f->addRow(Q(r), e);
        auto& vin = Vincula(e, campo, r, obrig).Mascara(dec == 3 ? "#,##0.000" : dec == 4 ? "#,##0.0000" : "#,##0.00");
        if (leitura) vin.Exibe();
        return e;
    };
    QFormLayout* f = grupo("Valores");
    numero(f, "edQuantidade", "Quantidade", "quantidade", 3);
    numero(f, "edValorUnitario", "Valor Unitário", "valor_unitario", 3);
    numero(f, "edSubtotal", "Subtotal", "valor_subtotal", 2, true);
    numero(f, "edDesconto", "Desconto", "valor_desconto", 2);
    numero(f, "edDespesas", "Outras Despesas", "valor_despesas", 2);
    numero(f, "edDescontoPerc", "% Desconto", "valor_desconto_perc", 2, true);
    numero(f, "edValorTotal", "Valor Total", "valor_total", 2, true);
    f = grupo("ICMS");
    numero(f, "edIcmsAliq", "Alíquota", "icms_aliq", 2);
    numero(f, "edBaseIcms", "Base", "valor_base_icms", 2);
    numero(f, "edReducao", "Redução", "icms_aliq_reducao", 2, true);
    numero(f, "edValorIcms", "Valor", "valor_icms", 2);
    f = grupo("Classificação");
    // `rotulo`: the name the required-field check gives (the caption when null).
    auto codigo = [&](const char* nome, const char* r, const std::string& campo, const std::string& campo_desc,
                      bool obrig, const char* rotulo = nullptr) {
        auto* h = new QHBoxLayout;
        auto* e = new QLineEdit(f->parentWidget());
        e->setObjectName(nome);
        // CEST takes up to seven characters, the other codes four.
        e->setMaxLength(campo == "cest" ? 7 : 4);
        auto* d = new QLabel(f->parentWidget());
        d->setObjectName(std::string("lb" + campo_desc).c_str());
        h->addWidget(e);
        h->addWidget(d, 1);
        f->addRow(Q(r), h);
        Vincula(e, campo, rotulo ? rotulo : r, obrig);
        Vincula(d, campo_desc);
        NaoGrava(campo_desc);
    };
    codigo("edCST", "CST", "cst", "cst_descricao", true);
    codigo("edCFOP", "CFOP", "cfop", "cfop_descricao", false);
    codigo("edCSOSN", "CSOSN", "csosn", "cso_descricao", true, "csosn");
    codigo("edCSTPIS", "CST PIS", "cst_pis", "cst_pis_descricao", true);
    codigo("edCSTCOFINS", "CST COFINS", "cst_cofins", "cst_cofins_descricao", true);
    codigo("edCEST", "CEST", "cest", "cest_descricao", false);
    f = grupo("Substituição Tributária");
    numero(f, "edMVA", "MVA", "mvast", 2);
    numero(f, "edBaseSub", "Base", "valor_base_icms_sub", 2);
    numero(f, "edValorSub", "Valor", "valor_icms_sub", 2);
    f = grupo("Isentas");
    numero(f, "edIsento", "Valor", "valor_icms_isento", 2);
    f = grupo("IPI");
    numero(f, "edIpiAliq", "Alíquota", "ipi_aliq", 2);
    numero(f, "edBaseIpi", "Base", "valor_base_ipi", 2);
    numero(f, "edValorIpi", "Valor", "valor_ipi", 2);
    f = grupo("Peso Unitário");
    QLineEdit* bruto = numero(f, "edPesoBruto", "Bruto", "peso_unitario_bruto", 3);
    QLineEdit* liquido = numero(f, "edPesoLiquido", "Líquido", "peso_unitario_liquido", 3);
    f = grupo("PIS");
    numero(f, "edBasePisCofins", "Base", "valor_base_pis_cofins", 2);
    numero(f, "edPisAliq", "Alíquota", "pis_aliq", 2);
    numero(f, "edValorPis", "Valor", "valor_pis", 2);
    f = grupo("COFINS");
    numero(f, "edCofinsAliq", "Alíquota", "cofins_aliq", 2);
    // The edit was created without keeping its pointer, so it is found again by object name for
    // the discount check below. Renaming "edDesconto" would leave this pointer null.
    QLineEdit* desconto = findChild<QLineEdit*>("edDesconto");
    numero(f, "edValorCofins", "Valor", "valor_cofins", 2);
    v->addLayout(grupos);
    ckEfetuar = new QCheckBox(Q("Efetuar cálculos de bases e impostos automaticamente"), pnPrincipal);
    ckEfetuar->setObjectName("ckEfetuar");
    v->addWidget(ckEfetuar);
    Vincula(ckEfetuar, "efetuar_calculos", "Efetuar cálculos");

    Tabela = "nota_saida_item";
    ChaveDefinidaPelaTela = true;
    // Left joins keep the line readable when its product or a code has no match. The CEST
    // description is a subselect with limit 1, because a join would repeat the line if a code had
    // several rows. Stock is that of the product's own sector. The discount percentage is only a
    // zero placeholder that qrCadastroCalcFields fills.
    SqlSelect =
        "select i.*, m.mat_003 as descricao_material,"
        " m.mat_004 as codigo_material, s.quantidade as estoque, ci.icm_descricao as cst_descricao,"
        " cf.cfop_descricao, cs.cso_descricao, cp.pis_descricao as cst_pis_descricao,"
        " cc.cof_descricao as cst_cofins_descricao,"
        " (select ce.cest_descricao from cest ce where ce.cest_codigo = i.cest limit 1) as cest_descricao,"
        " 0.0::float8 as valor_desconto_perc, i.quantidade * i.valor_unitario as valor_subtotal"
        " from nota_saida_item i"
        " left join materiais m on m.mat_001 = i.id_material and m.emp_001 = i.id_empresa"
        " left join unidades u on u.uni_001 = m.uni_001 and u.emp_001 = m.emp_001"
        " left join setor_estoque_material s on s.id_material = m.mat_001 and s.id_empresa = m.emp_001"
        "  and s.id_setor = m.id_setor"
        " left join cst_icms ci on ci.icm_codigo = i.cst"
        " left join cfop cf on cf.cfop_codigo = i.cfop"
        " left join csosn_icms cs on cs.cso_codigo = i.csosn"
        " left join cst_pis cp on cp.pis_codigo = i.cst_pis and cp.emp_001 = i.id_empresa"
        " left join cst_cofins cc on cc.cof_codigo = i.cst_cofins and cc.emp_001 = i.id_empresa"
        " where i.item = :item and i.id_nota_saida = :id_nota_saida and i.id_empresa = :id_empresa";
    Vincula(edIdMaterial, "id_material", "ID Material", true);
    Vincula(lbCodigoMaterial, "codigo_material");
    Vincula(lbDescricaoMaterial, "descricao_material");
    Vincula(lbEstoque, "estoque");
    // These come from joined tables or are calculated, so they are shown but not written to
    // nota_saida_item.
    for (const char* c : {"descricao_material", "codigo_material", "estoque", "valor_desconto_perc", "valor_subtotal"})
        NaoGrava(c);

    RegraCampo("id_material", [this] { EscolheProduto(); });
    // The last argument tells how the code is compared: CEST and CFOP as text, the CST and CSOSN
    // codes as integers.
    Descricao("cst", "select icm_descricao from cst_icms where icm_codigo=:c", "CST", "cst_descricao", false);
    Descricao("csosn", "select cso_descricao from csosn_icms where cso_codigo=:c", "CSOSN", "cso_descricao", false);
    Descricao("cst_pis", "select pis_descricao from cst_pis where pis_codigo=:c and emp_001=:emp", "CST",
              "cst_pis_descricao", false);
    Descricao("cst_cofins", "select cof_descricao from cst_cofins where cof_codigo=:c and emp_001=:emp", "CST",
              "cst_cofins_descricao", false);
    Descricao("cest", "select cest_descricao from cest where cest_codigo=:c limit 1", "CEST", "cest_descricao", true);
    Descricao("cfop", "select cfop_descricao from cfop where cfop_codigo=:c", "CFOP", "cfop_descricao", true);
    // These are the inputs of the calculation. IPI, tax substitution and weights have no rule here
    // and aren't passed to it, so typing them recalculates nothing.
    for (const char* c : {"quantidade", "valor_unitario", "valor_desconto", "valor_despesas", "icms_aliq", "cst",
                          "csosn", "pis_aliq", "cofins_aliq", "cst_pis", "cst_cofins", "cfop"})
        RegraCampo(c, [this] { qrCadastroCalcFields(); });
    // Switching the calculation off zeroes the taxes first, so that the recalculation reads zeros
    // instead of the old figures. Switching it back on doesn't restore the rates: they stay at 0
    // until typed again or brought in with a product.
    RegraCampo("efetuar_calculos", [this] {
        if (!Campo("efetuar_calculos").AsBoolean()) LimpaTributos();
        qrCadastroCalcFields();
    });
    // Equal weights pass: 1.000 net and 1.000 gross is accepted, 1.200 net and 1.000 gross is
    // refused.
    Verificacao([this, liquido] {
        if (Campo("peso_unitario_liquido").AsFloat() > Campo("peso_unitario_bruto").AsFloat())
            return Recusa("O peso líquido informado deve ser menor que o peso bruto!", liquido, "Atenção",
                          DialogIcon::Information);
        return true;
    });
    // Either amount may be given alone; only a line with both above zero is refused.
    Verificacao([this, desconto] {
        if (Campo("valor_desconto").AsFloat() > 0 && Campo("valor_despesas").AsFloat() > 0)
            return Recusa("Não é possível informar desconto e acréscimo simultâneamente no item!", desconto, "Atenção",
                          DialogIcon::Information);
        return true;
    });
    (void)bruto;

    // The search does nothing outside editing and offers only this company's products with sit_001
    // = 4. It sets just the id; the rest of the product's data comes in through the rule on
    // id_material.
    connect(btBuscaMaterial, &QToolButton::clicked, this, [this] {
        RunGuarded([this] {
            if (!EmEdicao()) return;
            Variant v;
            if (PesquisaRegistro(this,
                                 "select m.mat_001, m.mat_004, m.mat_003, c.cat_002, u.uni_002, m.mat_008 from materiais m"
                                 " left join unidades u on u.uni_001 = m.uni_001 and u.emp_001 = m.emp_001"
                                 " left join categoria c on c.cat_001 = m.cat_001 and c.emp_001 = m.emp_001",
                                 ArrayInt({1, 2, 3, 4, 5}),
                                 ArrayStr({"Código", "Produto", "Categoria", "Unidade", "Preço"}), 0, 1,
                                 " m.sit_001=4 and m.emp_001=" + std::to_string(ProjetoAtual().iEmp), v))
                DefineCampo("id_material", v);
        });
    });

    // Read before Abre because the field rules depend on it: the regime feeds the tax calculation,
    // and the purpose, customer state and invoice CFOP decide the line's CFOP.
    const ContextoLinhaNota ctx = LeContextoLinhaNota(id_nota, ProjetoAtual().iEmp);
    regime_empresa = ctx.regime_empresa;
    cfop_nota = ctx.cfop_nota;
    finalidade_nota = ctx.finalidade_nota;
    mesma_uf_cliente = ctx.mesma_uf_cliente;
    resize(1000, 640);
    Abre();
    // An existing line goes into editing at once; until then qrCadastroCalcFields refreshes
    // nothing but the subtotal.
    if (id_tabela != 0 && TemRegistro()) EditaRegistro();
}

TfrmDetalheNotaSaidaItem::~TfrmDetalheNotaSaidaItem() = default;

// The calculation flag starts as the open invoice editor last had it in ultima_flag_efetuar, or on
// when no editor is open.
void TfrmDetalheNotaSaidaItem::NovoRegistro() {
    DefineCampo("id_nota_saida", id_nota_);
    DefineCampo("id_empresa", ProjetoAtual().iEmp);
    DefineCampo("item", ProximoItemNota("nota_saida_item", id_nota_, ProjetoAtual().iEmp));
    DefineCampo("id_situacao", 4);
    DefineCampo("quantidade", 1.0);
    TfrmDetalheNotaSaida* nota = TfrmDetalheNotaSaida::Atual();
    DefineCampo("efetuar_calculos", nota ? nota->ultima_flag_efetuar : true);
}

// Attaches a rule that looks up the description of a code when the field changes. An empty or
// blank code clears the description, and an unknown code clears both fields, so a code without a
// match isn't left in the line. The rule runs long after this call returns, so it captures the
// arguments by value; references to them would dangle.
void TfrmDetalheNotaSaidaItem::Descricao(const std::string& campo, const std::string& sql, const std::string& nome,
                                         const std::string& campo_descricao, bool texto) {
    RegraCampo(campo, [=, this] {
        const Variant v = Campo(campo);
        if (v.IsEmpty() || Trim(v.AsString()).empty()) {
            DefineCampo(campo_descricao, Null);
            return;
        }
        std::string descricao;
        VariantArray p;
        if (texto) p.push_back(Trim(v.AsString()));
        else p.push_back(v.AsInteger());
        // Parameters are passed by position, so a query that uses :emp must name it after the
        // code.
        if (sql.find(":emp") != std::string::npos) p.push_back(ProjetoAtual().iEmp);
        if (!BuscaValorString(descricao, sql, p, nome, true)) {
            DefineCampo(campo, Null);
            DefineCampo(campo_descricao, Null);
            return;
        }
        DefineCampo(campo_descricao, descricao);
        // These two CFOPs force CST 40 and CSOSN 400 over whatever the line had; other CFOPs leave
        // both codes alone.
        if (campo == "cfop" && (Trim(v.AsString()) == "1917" || Trim(v.AsString()) == "2917")) {
            DefineCampo("cst", 40);
            DefineCampo("csosn", 400);
        }
    });
}

// Copies the product's data into the line, overwriting what was typed there. An empty id returns
// at once, so clearing the field loads nothing. The join with unidades is an inner one: a product
// whose unit is missing is reported as not found. Stock is a left join and may be empty.
void TfrmDetalheNotaSaidaItem::EscolheProduto() {
    const Variant id = Campo("id_material");
    if (id.IsEmpty()) return;
    TQuery q;
    if (!AbreSQL(q,
                 "select m.*, u.uni_003, s.quantidade as estoque from materiais m"
                 " join unidades u on u.uni_001 = m.uni_001 and u.emp_001 = m.emp_001"
                 " left join setor_estoque_material s on s.id_material = m.mat_001 and s.id_empresa = m.emp_001"
                 "  and s.id_setor = m.id_setor where m.mat_001 = :mat and m.emp_001 = :emp",
                 {id.AsInteger(), ProjetoAtual().iEmp})) {
        MessageBox("Produto não encontrado!", "Atenção", DialogIcon::Information);
        DefineCampo("id_material", Null);
        return;
    }
    // Only sit_001 = 3 is turned away here, and the id is cleared so the line can't keep that
    // product.
    if (q.FieldByName("sit_001").AsInteger() == 3) {
        MessageBox("Não é possível adicionar estes item pois o produto encontra-se inativo!", "Atenção",
                   DialogIcon::Information);
        DefineCampo("id_material", Null);
        return;
    }
    auto valor = [&](const char* c) { return q.FieldByName(c).Value(); };
    // Tax codes and rates missing from the product become 0, while `valor` hands an empty column
    // on as empty.
    auto zero = [&](const char* c) { return q.FieldByName(c).IsNull() ? Variant(0) : q.FieldByName(c).Value(); };
    DefineCampo("descricao_material", valor("mat_003"));
    DefineCampo("codigo_material", valor("mat_004"));
    DefineCampo("estoque", valor("estoque"));
    DefineCampo("unidade", valor("uni_003"));
    DefineCampo("ncm", valor("ncm"));
    DefineCampo("cst", zero("cst_consumidor"));
    DefineCampo("cest", valor("cest"));
    DefineCampo("csosn", zero("cso_codigo"));
    DefineCampo("cst_pis", zero("pis_codigo_saida"));
    DefineCampo("cst_cofins", zero("cof_codigo_saida"));
    DefineCampo("icms_aliq", zero("icms"));
    DefineCampo("ipi_aliq", zero("ipi"));
    DefineCampo("pis_aliq", zero("pis"));
    DefineCampo("cofins_aliq", zero("cofins"));
    DefineCampo("valor_unitario", valor("mat_008"));
    DefineCampo("codigo_anp", valor("codigo_anp"));
    const char* coluna = nullptr;
    // The invoice's purpose picks the pair of columns and the customer's state the one within it:
    // purpose 3 with a customer from another state reads cfop_devolucao_outra_uf. Another purpose
    // leaves `coluna` null and the line's present CFOP stays.
    switch (finalidade_nota) {
        case 0: coluna = mesma_uf_cliente ? "cfop_consumidor" : "cfop_venda_outra_uf"; break;
        case 3: coluna = mesma_uf_cliente ? "cfop_devolucao" : "cfop_devolucao_outra_uf"; break;
        case 9: coluna = mesma_uf_cliente ? "cfop_garantia" : "cfop_garantia_outra_uf"; break;
        default: break;
    }
    // The CFOP comes after the CST and CSOSN so that the codes forced for 1917 and 2917 aren't
    // overwritten by the product's. If the line still has no CFOP, the invoice's is used, or none
    // when that is empty too.
    if (coluna) DefineCampo("cfop", valor(coluna));
    if (Trim(Campo("cfop").AsString()).empty()) DefineCampo("cfop", cfop_nota.empty() ? Variant(Null) : Variant(cfop_nota));
}

// Clears rates as well as bases and values, but keeps the CST, CSOSN, PIS and COFINS codes and the
// exempt amount.
void TfrmDetalheNotaSaidaItem::LimpaTributos() {
    // The same fields as LimpaTributos of a row.
    for (const char* c : {"icms_aliq", "valor_base_icms", "icms_aliq_reducao", "valor_icms", "mvast",
                          "valor_base_icms_sub", "valor_icms_sub", "valor_base_ipi", "ipi_aliq", "valor_ipi",
                          "valor_base_pis_cofins", "pis_aliq", "valor_pis", "cofins_aliq", "valor_cofins"})
        DefineCampo(c, 0.0);
}

// Recalculates the line from its current fields. The subtotal is refreshed before the other
// guards, so it is right even for a line that is only being viewed: 3 units at 10.50 give 31.50.
// The rest needs editing mode, since it changes stored columns.
void TfrmDetalheNotaSaidaItem::qrCadastroCalcFields() {
    if (!TemRegistro()) return;
    DefineCampo("valor_subtotal", Campo("quantidade").AsFloat() * Campo("valor_unitario").AsFloat());
    // Writing results can set off field rules that lead back here; a nested call stops at the
    // flag.
    if (flag_calculando) return;
    flag_calculando = true;
    // Resets the flag on every way out, including the early return below and an exception. Left
    // set, it would block all later calculations.
    struct Guarda {
        bool& f;
        ~Guarda() { f = false; }
    } guarda{flag_calculando};
    if (!EmEdicao()) return;
    ItemNotaSaida l;
    l.quantidade = Campo("quantidade").AsFloat();
    l.valor_unitario = Campo("valor_unitario").AsFloat();
    l.valor_desconto = Campo("valor_desconto").AsFloat();
    l.valor_despesas = Campo("valor_despesas").AsFloat();
    l.cst = Campo("cst").AsInteger();
    l.csosn = Campo("csosn").AsInteger();
    l.cst_pis = Campo("cst_pis").AsInteger();
    l.cst_cofins = Campo("cst_cofins").AsInteger();
    l.cfop = Trim(Campo("cfop").AsString());
    l.icms_aliq = Campo("icms_aliq").AsFloat();
    l.pis_aliq = Campo("pis_aliq").AsFloat();
    l.cofins_aliq = Campo("cofins_aliq").AsFloat();
    // A line whose flag is empty is calculated as if it were on.
    l.efetuar_calculos = Campo("efetuar_calculos").IsEmpty() || Campo("efetuar_calculos").AsBoolean();
    // With automatic calculation off, the bases and taxes as typed go into the calculation, and
    // the block after it leaves those fields untouched.
    l.valor_base_icms = Campo("valor_base_icms").AsFloat();
    l.valor_icms = Campo("valor_icms").AsFloat();
    l.valor_base_pis_cofins = Campo("valor_base_pis_cofins").AsFloat();
    l.valor_pis = Campo("valor_pis").AsFloat();
    l.valor_cofins = Campo("valor_cofins").AsFloat();
    contexto.regime_empresa = regime_empresa;
    CalcularItemNotaSaida(l, contexto);
    DefineCampo("icms_aliq_reducao", l.icms_aliq_reducao);
    if (l.efetuar_calculos) {
        // Amounts are rounded to cents with halves going to the even digit: 10.125 becomes 10.12
        // and 10.375 becomes 10.38.
        DefineCampo("valor_base_icms", RoundHalfEven(l.valor_base_icms, 2));
        DefineCampo("valor_icms", RoundHalfEven(l.valor_icms, 2));
        DefineCampo("valor_base_pis_cofins", RoundHalfEven(l.valor_base_pis_cofins, 2));
        DefineCampo("valor_pis", RoundHalfEven(l.valor_pis, 2));
        DefineCampo("valor_cofins", RoundHalfEven(l.valor_cofins, 2));
    }
    // The percentage stays unrounded because it is only displayed; the total is stored, so it is
    // rounded whether or not the taxes are calculated.
    DefineCampo("valor_desconto_perc", l.valor_desconto_perc);
    DefineCampo("valor_total", RoundHalfEven(l.valor_total, 2));
}

// For a line with CST 20, puts the reduced-base note into the open invoice editor's complementary
// information. It writes only when that text is blank, so nothing typed there is replaced and
// several such lines add the note once. Without an open editor or record it does nothing.
void TfrmDetalheNotaSaidaItem::NotaDeReducao() {
    std::string cst;
    FormataNumeroZeros(2, 0, cst, Campo("cst").AsInteger());
    if (Campo("cst").IsEmpty() || cst != "20") return;
    TfrmDetalheNotaSaida* nota = TfrmDetalheNotaSaida::Atual();
    if (nota && nota->TemRegistro() && Trim(nota->Campo("info_complementar").AsString()).empty())
        nota->DefineCampo("info_complementar", std::string(kObservacaoBaseReduzida));
}

// A refused save returns first, so the invoice's text, Tag and the dialog are left as they were.
bool TfrmDetalheNotaSaidaItem::btSalvarClick() {
    if (!TfrmModeloCadastroSimples::btSalvarClick()) return false;
    NotaDeReducao();
    Tag = 1;
    accept();
    return true;
}

void TfrmDetalheNotaSaidaItem::btCancelarClick() {
    // Reads the CST from the record being edited, so it comes before the base class cancels that
    // record.
    NotaDeReducao();
    TfrmModeloCadastroSimples::btCancelarClick();
    reject();
}

}  // namespace vantre
