/*
 * Edits one line of an invoice, choosing the product or raw material and working out its taxes and
 * total. Picking an item copies its data into the fields of the row; rules attached to those
 * fields then look up descriptions and call qrCadastroCalcFields, which hands the values to the
 * shared line calculation and writes the results back. Two flags steer this: one stops the
 * calculation from calling itself, the other tells whether the bases of an incoming line are
 * computed or stay as typed. Bindings, rules, checks and invoice context must all be ready before
 * the row is opened.
 */
#include "invoices/uDetalheNotaItem.h"

#include <QCheckBox>
#include <QDialog>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include "base/Dialogs.h"
#include "base/Format.h"
#include "base/Rounding.h"
#include "base/Text.h"
#include "invoices/CalculoNotaSaida.h"
#include "invoices/FilhasNota.h"
#include "invoices/uDetalheNota.h"
#include "shell/db/Funcao_DB.h"
#include "shell/db/uProjeto.h"
#include "shell/forms/RadioGroup.h"
#include "shell/forms/Telas.h"
#include "shell/forms/uBuscaRegistro.h"
#include "ui/Edits.h"
#include "ui/EventBoundary.h"

namespace vantre {

namespace {
QString Q(const char* s) { return QString::fromUtf8(s); }

// The bases the operator may type on an incoming line: a typed one stays until the unit price
// changes again.
constexpr const char* kBasesDigitadas[] = {"valor_base_icms", "valor_base_icms_sub", "valor_base_ipi",
                                           "valor_base_pis_cofins"};

// The fiscal codes and rates the line takes from a product (both kinds); integer codes missing in
// the product arrive as 0.
void CopiaTributosProduto(TRegistroCadastro& r, TQuery& q) {
    // A null code or rate becomes 0 so the calculation has a number to work with. `cest` is a text
    // code and is copied as it is, null included.
    auto zero = [&](const char* c) { return q.FieldByName(c).IsNull() ? Variant(0) : q.FieldByName(c).Value(); };
    r.DefineCampo("cst", zero("cst_consumidor"));
    r.DefineCampo("cest", q.FieldByName("cest").Value());
    r.DefineCampo("csosn", zero("cso_codigo"));
    r.DefineCampo("cst_pis", zero("pis_codigo_saida"));
    r.DefineCampo("cst_cofins", zero("cof_codigo_saida"));
    r.DefineCampo("icms_aliq", zero("icms"));
    r.DefineCampo("ipi_aliq", zero("ipi"));
    r.DefineCampo("pis_aliq", zero("pis"));
    r.DefineCampo("cofins_aliq", zero("cofins"));
}
}  // namespace

// The control is made by TMoneyEdit with the given number of decimals but returned as a plain
// QLineEdit, which is all the bindings and the focus of refused checks need.
QLineEdit* TfrmDetalheNotaItem::Numero(QWidget* pai, const char* nome, int decimais, bool leitura) {
    auto* e = new TMoneyEdit(pai, decimais);
    e->setObjectName(nome);
    e->setReadOnly(leitura);
    SemNegativo(e);
    return e;
}

// The order matters: controls first, then the select and the bindings, then field rules and
// checks, then the context read from the invoice, and Abre at the end, because opening a row can
// already set off the rules.
TfrmDetalheNotaItem::TfrmDetalheNotaItem(QWidget* sender, const TipoNota& tipo_nota, int id_nota, int id_tabela)
    : TfrmCadastroFilhaNota(sender, tipo_nota, id_nota, id_tabela) {
    const bool entrada = tipo.entrada;
    setObjectName(QString("frm") + QString(tipo.classe_item).mid(4));
    setWindowTitle(Q(tipo.titulo_item));
    auto* v = new QVBoxLayout(pnPrincipal);

    auto* prod = new QGridLayout;
    btBuscaMaterial = new QToolButton(pnPrincipal);
    btBuscaMaterial->setObjectName("btBuscaMaterial");
    btBuscaMaterial->setText("...");
    lbEstoque = new QLabel(pnPrincipal);
    lbEstoque->setObjectName("lbEstoque");
    // An incoming line can be a product, found by its code, or a raw material, found by its id, so
    // it has both sets of controls and a free description. An outgoing line has only the product
    // id. Pointers of the other kind must not be used outside their branch.
    if (entrada) {
        rgTipoItem = new TRadioGroup(Q("Tipo de Item"),
                                     {{"Produto", "M"}, {"Matéria prima (Composição / Ingrediente)", "C"}}, 2,
                                     pnPrincipal);
        rgTipoItem->setObjectName("rgTipoItem");
        prod->addWidget(rgTipoItem, 0, 0, 1, 9);
        edCodigoMaterial = new QLineEdit(pnPrincipal);
        edCodigoMaterial->setObjectName("edCodigoMaterial");
        edCodigoMaterial->setMaxLength(50);
        btCadastrarProduto = new QPushButton(Q("Cadastrar Produto"), pnPrincipal);
        btCadastrarProduto->setObjectName("btCadastrarProduto");
        btCadastrarProduto->setAutoDefault(false);
        edIdComposicao = new QLineEdit(pnPrincipal);
        edIdComposicao->setObjectName("edIdComposicao");
        edIdComposicao->setMaxLength(10);
        btBuscaComposicao = new QToolButton(pnPrincipal);
        btBuscaComposicao->setObjectName("btBuscaComposicao");
        btBuscaComposicao->setText("...");
        edDescricao = new QLineEdit(pnPrincipal);
        edDescricao->setObjectName("edDescricao");
        edDescricao->setMaxLength(200);
        prod->addWidget(new QLabel("Produto", pnPrincipal), 1, 0);
        prod->addWidget(edCodigoMaterial, 1, 1);
        prod->addWidget(btBuscaMaterial, 1, 2);
        prod->addWidget(btCadastrarProduto, 1, 3);
        prod->addWidget(new QLabel(Q("Matéria prima"), pnPrincipal), 1, 4);
        prod->addWidget(edIdComposicao, 1, 5);
        prod->addWidget(btBuscaComposicao, 1, 6);
        prod->addWidget(new QLabel("Estoque", pnPrincipal), 1, 7);
        prod->addWidget(lbEstoque, 1, 8);
        prod->addWidget(new QLabel(Q("Descrição"), pnPrincipal), 2, 0);
        prod->addWidget(edDescricao, 2, 1, 1, 8);
    } else {
        edIdMaterial = new QLineEdit(pnPrincipal);
        edIdMaterial->setObjectName("edIdMaterial");
        lbCodigoMaterial = new QLabel(pnPrincipal);
        lbDescricaoMaterial = new QLabel(pnPrincipal);
        prod->addWidget(new QLabel("Produto", pnPrincipal), 0, 0);
        prod->addWidget(edIdMaterial, 0, 1);
        prod->addWidget(btBuscaMaterial, 0, 2);
        prod->addWidget(lbCodigoMaterial, 0, 3);
        prod->addWidget(lbDescricaoMaterial, 0, 4, 1, 3);
        prod->addWidget(new QLabel("Estoque", pnPrincipal), 0, 7);
        prod->addWidget(lbEstoque, 0, 8);
    }
    // The controls above fill grid rows 0 to 2 on an incoming line and row 0 on an outgoing one,
    // so the captions below go to row 3 or 1 and their fields to row 4 or 2.
    const int linhaCampos = entrada ? 3 : 1;
    int col = 0;
    auto textoProd = [&](const char* nome, const char* r, const std::string& campo, int tam, bool obrig = false,
                         const char* rotulo = nullptr) {
        auto* e = new QLineEdit(pnPrincipal);
        e->setObjectName(nome);
        e->setMaxLength(tam);
        prod->addWidget(new QLabel(Q(r), pnPrincipal), linhaCampos, col);
        // The column moves on only here, after the caption has used it, so that caption and field
        // stand one above the other. The order of the calls is the order on screen.
        prod->addWidget(e, linhaCampos + 1, col++);
        return &Vincula(e, campo, rotulo ? rotulo : r, obrig);
    };
    // The incoming line's description and unit carry no label: their required-field message names
    // the column.
    textoProd("edUnidade", "Unidade", "unidade", 6, true, entrada ? "unidade" : nullptr);
    textoProd("edSerial", "Serial", "serial", 60);
    textoProd("edNumeracao", "Numeração", "numeracao", 60);
    // Required on an outgoing line only; a supplier's line can be stored without it.
    textoProd("edNCM", "NCM", "ncm", 8, !entrada);
    textoProd("edComplemento", "Complemento", "complemento_descricao", 200);
    if (!entrada) textoProd("edCodigoANP", "Código ANP", "codigo_anp", 9);
    v->addLayout(prod);

    auto* grupos = new QGridLayout;
    int g = 0;
    auto grupo = [&](const char* titulo) {
        auto* b = new QGroupBox(Q(titulo), pnPrincipal);
        // Three groups to a row: the fourth one (g = 3) lands at row 1, column 0.
        grupos->addWidget(b, g / 3, g % 3);
        ++g;
        return new QFormLayout(b);
    };
    auto numero = [&](QFormLayout* f, const char* nome, const char* r, const std::string& campo, int dec,
                      bool leitura = false, bool obrig = false) {
        QLineEdit* e = Numero(f->parentWidget(), nome, dec, leitura);
        f->addRow(Q(r), e);
        // The mask follows the decimals of the control: 3 and 4 have their own, and other counts
        // show two places.
        auto& vin = Vincula(e, campo, r, obrig).Mascara(dec == 3 ? "#,##0.000" : dec == 4 ? "#,##0.0000" : "#,##0.00");
        if (leitura) vin.Exibe();
        return e;
    };
    QFormLayout* f = grupo("Valores");
    numero(f, "edQuantidade", "Quantidade", "quantidade", 3);
    numero(f, "edValorUnitario", "Valor Unitário", "valor_unitario", 3);
    // Read-only, as are the discount percentage and the total below: qrCadastroCalcFields works
    // them out, and a typed value would be overwritten by the next calculation.
    numero(f, "edSubtotal", "Subtotal", "valor_subtotal", 2, true);
    numero(f, "edDesconto", "Desconto", "valor_desconto", 2);
    numero(f, "edDespesas", "Outras Despesas", "valor_despesas", 2);
    numero(f, "edDescontoPerc", "% Desconto", "valor_desconto_perc", 2, true);
    numero(f, "edValorTotal", "Valor Total", "valor_total", 2, true);
    f = grupo("ICMS");
    numero(f, "edIcmsAliq", "Alíquota", "icms_aliq", 2);
    numero(f, "edBaseIcms", "Base", "valor_base_icms", 2);
    // An outgoing line's reduction follows its code; an incoming line's is typed.
    numero(f, "edReducao", "Redução", "icms_aliq_reducao", 2, !entrada);
    numero(f, "edValorIcms", "Valor", "valor_icms", 2);
    f = grupo("Classificação");
    // `rotulo`: the name the required-field check gives (the caption when null).
    auto codigo = [&](const char* nome, const char* r, const std::string& campo, const std::string& campo_desc,
                      bool obrig, const char* rotulo = nullptr) {
        auto* h = new QHBoxLayout;
        // `f` is captured by reference, so the field goes into the group `f` points to when
        // `codigo` is called. All the code fields must therefore be added before `f` moves on to
        // the next group.
        auto* e = new QLineEdit(f->parentWidget());
        e->setObjectName(nome);
        // A CEST has 7 digits; the other codes get room for 4.
        e->setMaxLength(campo == "cest" ? 7 : 4);
        auto* d = new QLabel(f->parentWidget());
        d->setObjectName(std::string("lb" + campo_desc).c_str());
        h->addWidget(e);
        h->addWidget(d, 1);
        f->addRow(Q(r), h);
        Vincula(e, campo, rotulo ? rotulo : r, obrig);
        Vincula(d, campo_desc);
        // The description comes from a joined table and is not a column of the line, so it has to
        // be kept out of the insert and the update.
        NaoGrava(campo_desc);
    };
    codigo("edCST", "CST", "cst", "cst_descricao", !entrada);
    codigo("edCFOP", "CFOP", "cfop", "cfop_descricao", false);
    codigo("edCSOSN", "CSOSN", "csosn", "cso_descricao", !entrada, "csosn");
    codigo("edCSTPIS", "CST PIS", "cst_pis", "cst_pis_descricao", !entrada);
    codigo("edCSTCOFINS", "CST COFINS", "cst_cofins", "cst_cofins_descricao", !entrada);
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
    numero(f, "edPesoBruto", "Bruto", "peso_unitario_bruto", 3);
    QLineEdit* liquido = numero(f, "edPesoLiquido", "Líquido", "peso_unitario_liquido", 3);
    f = grupo("PIS");
    numero(f, "edBasePisCofins", "Base", "valor_base_pis_cofins", 2);
    numero(f, "edPisAliq", "Alíquota", "pis_aliq", 2);
    numero(f, "edValorPis", "Valor", "valor_pis", 2);
    f = grupo("COFINS");
    numero(f, "edCofinsAliq", "Alíquota", "cofins_aliq", 2);
    // Found by its object name, which works because the field was created in the first group
    // above. The check on discount and expenses needs it to place the focus.
    QLineEdit* desconto = findChild<QLineEdit*>("edDesconto");
    numero(f, "edValorCofins", "Valor", "valor_cofins", 2);
    v->addLayout(grupos);
    // Only an outgoing line can switch the calculation off; qrCadastroCalcFields treats an
    // incoming line as switched on.
    if (!entrada) {
        ckEfetuar = new QCheckBox(Q("Efetuar cálculos de bases e impostos automaticamente"), pnPrincipal);
        ckEfetuar->setObjectName("ckEfetuar");
        v->addWidget(ckEfetuar);
        Vincula(ckEfetuar, "efetuar_calculos", "Efetuar cálculos");
    }

    Tabela = tipo.itens;
    ChaveDefinidaPelaTela = true;
    // The aliases used here (ci, cf, cs, cp, cc, i) are defined by `juntas`, so the two texts must
    // change together. The CEST description is a subselect with a limit of 1, so that a code
    // listed more than once does not return the line twice. The discount percentage is only a
    // placeholder of 0 for qrCadastroCalcFields to fill.
    const std::string descricoes =
        " ci.icm_descricao as cst_descricao, cf.cfop_descricao, cs.cso_descricao,"
        " cp.pis_descricao as cst_pis_descricao, cc.cof_descricao as cst_cofins_descricao,"
        " (select ce.cest_descricao from cest ce where ce.cest_codigo = i.cest limit 1) as cest_descricao,"
        " 0.0::float8 as valor_desconto_perc, i.quantidade * i.valor_unitario as valor_subtotal from ";
    // Left joins keep the line readable when its product, unit, stock row or one of its codes is
    // missing. The stock shown is that of the sector set on the product.
    const std::string juntas =
        " i left join materiais m on m.mat_001 = i.id_material and m.emp_001 = i.id_empresa"
        " left join unidades u on u.uni_001 = m.uni_001 and u.emp_001 = m.emp_001"
        " left join setor_estoque_material s on s.id_material = m.mat_001 and s.id_empresa = m.emp_001"
        "  and s.id_setor = m.id_setor"
        " left join cst_icms ci on ci.icm_codigo = i.cst"
        " left join cfop cf on cf.cfop_codigo = i.cfop"
        " left join csosn_icms cs on cs.cso_codigo = i.csosn"
        " left join cst_pis cp on cp.pis_codigo = i.cst_pis and cp.emp_001 = i.id_empresa"
        " left join cst_cofins cc on cc.cof_codigo = i.cst_cofins and cc.emp_001 = i.id_empresa";
    // Item numbers start again on each invoice, so the line is found by item, invoice key and
    // company.
    const std::string onde = std::string(" where i.item = :item and i.") + tipo.chave + " = :" + tipo.chave +
                             " and i.id_empresa = :id_empresa";
    if (entrada) {
        // The description shown is the one stored on the line if there is any, then the product's
        // name, then the raw material's. In the same way the code field shows a product's code, or
        // the raw material's id when there is no product.
        SqlSelect = "select i.*, coalesce(i.descricao_fornecedor, m.mat_003, co.descricao) as descricao,"
                    " coalesce(m.mat_004, i.id_composicao::text) as codigo_material,"
                    " coalesce(s.quantidade, sc.quantidade) as estoque," +
                    descricoes + tipo.itens + juntas +
                    " left join composicao co on co.id_composicao = i.id_composicao and co.id_empresa = i.id_empresa"
                    " left join setor_estoque_composicao sc on sc.id_composicao = co.id_composicao and"
                    " sc.id_empresa = co.id_empresa and sc.id_setor = co.id_setor" +
                    onde;
        Vincula(rgTipoItem, "tipo_item", "Tipo de Item");
        // Only the field that fits the chosen type of item is enabled, so the operator cannot fill
        // in a product and a raw material side by side.
        Vincula(edCodigoMaterial, "codigo_material", "Produto").Habilita([this] {
            return Campo("tipo_item").AsString() == "M";
        });
        Vincula(edIdComposicao, "id_composicao", "Matéria prima").Habilita([this] {
            return Campo("tipo_item").AsString() != "M";
        });
        Vincula(edDescricao, "descricao", "descricao", true);
        Vincula(lbEstoque, "estoque");
        // These come from joins or are computed. The typed description is still kept, because its
        // rule copies it into `descricao_fornecedor`, which is a column of the line.
        for (const char* c : {"descricao", "codigo_material", "estoque", "valor_desconto_perc", "valor_subtotal"})
            NaoGrava(c);
    } else {
        SqlSelect = "select i.*, m.mat_003 as descricao_material, m.mat_004 as codigo_material,"
                    " s.quantidade as estoque," +
                    descricoes + tipo.itens + juntas + onde;
        Vincula(edIdMaterial, "id_material", "ID Material", true);
        Vincula(lbCodigoMaterial, "codigo_material");
        Vincula(lbDescricaoMaterial, "descricao_material");
        Vincula(lbEstoque, "estoque");
        for (const char* c :
             {"descricao_material", "codigo_material", "estoque", "valor_desconto_perc", "valor_subtotal"})
            NaoGrava(c);
    }

    if (entrada) {
        RegraCampo("codigo_material", [this] { EscolheProdutoPorCodigo(); });
        RegraCampo("id_composicao", [this] { EscolheComposicao(); });
        RegraCampo("descricao", [this] { DefineCampo("descricao_fornecedor", Campo("descricao")); });
        // A new unit price makes typed bases obsolete, so they are computed again. The flag has to
        // be up before the recalculation for this price reads it.
        RegraCampo("valor_unitario", [this] { flag_calcula_bases = true; });
        for (const char* base : kBasesDigitadas)
            RegraCampo(base, [this] {
                // The calculation writes some of these bases itself. Without this test its own
                // writing would look like typing and switch the automatic bases off.
                if (!flag_calculando) flag_calcula_bases = false;
            });
    } else {
        RegraCampo("id_material", [this] { EscolheProduto(); });
    }
    // The last argument tells whether the code is passed to the query as text: CST, CSOSN, PIS and
    // COFINS codes go as integers, CEST and CFOP as text.
    Descricao("cst", "select icm_descricao from cst_icms where icm_codigo=:c", "CST", "cst_descricao", false);
    Descricao("csosn", "select cso_descricao from csosn_icms where cso_codigo=:c", "CSOSN", "cso_descricao", false);
    Descricao("cst_pis", "select pis_descricao from cst_pis where pis_codigo=:c and emp_001=:emp", "CST",
              "cst_pis_descricao", false);
    Descricao("cst_cofins", "select cof_descricao from cst_cofins where cof_codigo=:c and emp_001=:emp", "CST",
              "cst_cofins_descricao", false);
    Descricao("cest", "select cest_descricao from cest where cest_codigo=:c limit 1", "CEST", "cest_descricao", true);
    Descricao("cfop", "select cfop_descricao from cfop where cfop_codigo=:c", "CFOP", "cfop_descricao", true);
    // The inputs of the calculation. A product sets several of them in a row, and each change
    // recalculates the line, so the last one leaves it consistent.
    for (const char* c : {"quantidade", "valor_unitario", "valor_desconto", "valor_despesas", "icms_aliq", "cst",
                          "csosn", "pis_aliq", "cofins_aliq", "cst_pis", "cst_cofins", "cfop"})
        RegraCampo(c, [this] { qrCadastroCalcFields(); });
    if (entrada) {
        RegraCampo("icms_aliq_reducao", [this] { qrCadastroCalcFields(); });
    } else {
        // Switching the calculation off first zeroes rates and taxes, leaving clean fields for the
        // operator to type in; the recalculation that follows still updates the total. Switching
        // it on computes the taxes from the rates then in the row.
        RegraCampo("efetuar_calculos", [this] {
            if (!Campo("efetuar_calculos").AsBoolean()) LimpaTributos();
            qrCadastroCalcFields();
        });
    }
    Verificacao([this, liquido] {
        // Equal weights pass, so a line with both at 0 can be stored. A net weight of 2.000 with a
        // gross weight of 1.500 is refused.
        if (Campo("peso_unitario_liquido").AsFloat() > Campo("peso_unitario_bruto").AsFloat())
            return Recusa("O peso líquido informado deve ser menor que o peso bruto!", liquido, "Atenção",
                          DialogIcon::Information);
        return true;
    });
    Verificacao([this, desconto] {
        // A discount of 5.00 with expenses of 0.00 passes, and so does the reverse; only both
        // above zero are refused.
        if (Campo("valor_desconto").AsFloat() > 0 && Campo("valor_despesas").AsFloat() > 0)
            return Recusa(tipo.entrada ? "Não é possível informar desconto e acréscimo simultaneamente no item!"
                                       : "Não é possível informar desconto e acréscimo simultâneamente no item!",
                          desconto, "Atenção", DialogIcon::Information);
        return true;
    });
    if (entrada) {
        // A line is a product or a raw material, never both.
        Verificacao([this] {
            // Whatever is not "M" is treated as a raw material. The side not chosen is cleared
            // only here, on saving, so switching the type back and forth while typing loses
            // nothing. The code is cleared as well, since for a raw material it merely repeats the
            // id.
            if (Campo("tipo_item").AsString() != "M") {
                if (Campo("id_composicao").IsEmpty())
                    return Recusa("Não foi informado a matéria prima!", edIdComposicao, "Atenção",
                                  DialogIcon::Information);
                DefineCampo("id_material", Null);
                DefineCampo("codigo_material", Null);
            } else {
                if (Campo("id_material").IsEmpty())
                    return Recusa("Não foi informado o material!", edCodigoMaterial, "Atenção",
                                  DialogIcon::Information);
                DefineCampo("id_composicao", Null);
            }
            return true;
        });
    }

    // The searches take their filter as plain text, so the company number is joined into it; it is
    // an integer, which needs no quoting.
    const std::string empresa = std::to_string(ProjetoAtual().iEmp);
    connect(btBuscaMaterial, &QToolButton::clicked, this, [this, empresa] {
        RunGuarded([this, empresa] {
            if (!EmEdicao()) return;
            // An incoming line chooses by the code, shown with the cost, among the products that are no
            // combo; an outgoing one by the id, shown with the price.
            const bool entrada = tipo.entrada;
            // With a raw material chosen the product search does nothing, in step with the
            // disabled code field.
            if (entrada && Campo("tipo_item").AsString() != "M") return;
            Variant v;
            // The value brought back is column 1 (`mat_004`) for an incoming line and column 0
            // (`mat_001`) for an outgoing one. Storing it in the field runs the same rule as
            // typing it, and that rule loads the rest of the product. The five titles belong to
            // columns 1 to 5, so the id itself is not listed.
            if (PesquisaRegistro(this,
                                 std::string("select m.mat_001, m.mat_004, m.mat_003, c.cat_002, u.uni_002, ") +
                                     (entrada ? "m.mat_012" : "m.mat_008") +
                                     " from materiais m"
                                     " left join unidades u on u.uni_001 = m.uni_001 and u.emp_001 = m.emp_001"
                                     " left join categoria c on c.cat_001 = m.cat_001 and c.emp_001 = m.emp_001",
                                 ArrayInt({1, 2, 3, 4, 5}),
                                 ArrayStr({"Código", "Produto", "Categoria", "Unidade", entrada ? "Pr. Custo" : "Preço"}),
                                 entrada ? 1 : 0, 1,
                                 std::string(" m.sit_001=4 and ") + (entrada ? "not m.utiliza_combo and " : "") +
                                     "m.emp_001=" + empresa,
                                 v))
                DefineCampo(entrada ? "codigo_material" : "id_material", v);
        });
    });
    if (entrada) {
        connect(btBuscaComposicao, &QToolButton::clicked, this, [this, empresa] {
            RunGuarded([this, empresa] {
                // The reverse of the product search: it works only while the line is a raw
                // material.
                if (!EmEdicao() || Campo("tipo_item").AsString() == "M") return;
                Variant v;
                if (PesquisaRegistro(this,
                                     "select c.id_composicao, c.descricao, c.valor_custo, u.uni_003 from composicao c"
                                     " left join unidades u on u.uni_001 = c.id_unidade and u.emp_001 = c.id_empresa",
                                     ArrayInt({0, 1, 2, 3}), ArrayStr({"Código", "Descrição", "Valor", "Unidade"}), 0,
                                     1, " c.id_situacao=4 and c.id_empresa=" + empresa, v))
                    DefineCampo("id_composicao", v);
            });
        });
        connect(btCadastrarProduto, &QPushButton::clicked, this,
                [this] { RunGuarded([this] { btCadastrarProdutoClick(); }); });
    }

    // Read once for the life of the editor and before Abre, because the rules need the tax regime,
    // the CFOP, the purpose and whether the customer is in the same state as soon as a row is
    // loaded.
    const ContextoLinhaNota ctx = LeContextoLinhaNota(tipo, id_nota, ProjetoAtual().iEmp);
    regime_empresa = ctx.regime_empresa;
    cfop_nota = ctx.cfop_nota;
    finalidade_nota = ctx.finalidade_nota;
    mesma_uf_cliente = ctx.mesma_uf_cliente;
    contexto.entrada = entrada;
    resize(1000, entrada ? 700 : 640);
    Abre();
    if (id_tabela != 0 && TemRegistro()) EditaRegistro();
    // Loading or starting the row may have raised the flag. It is lowered last so that an incoming
    // line keeps its stored bases until the unit price changes or another item is picked.
    flag_calcula_bases = false;
}

TfrmDetalheNotaItem::~TfrmDetalheNotaItem() = default;

// Gives a new line its key, the next item number and a quantity of 1. An incoming line starts as a
// product, which enables the code field, and returns early because the calculation switch exists
// on outgoing lines only.
void TfrmDetalheNotaItem::NovoRegistro() {
    DefineCampo(tipo.chave, id_nota_);
    DefineCampo("id_empresa", ProjetoAtual().iEmp);
    DefineCampo("item", ProximoItemNota(tipo.itens, id_nota_, ProjetoAtual().iEmp));
    DefineCampo("id_situacao", 4);
    DefineCampo("quantidade", 1.0);
    if (tipo.entrada) {
        DefineCampo("tipo_item", std::string("M"));
        return;
    }
    TfrmDetalheNota* nota = TfrmDetalheNota::Atual();
    // Takes over the choice kept by the open invoice editor, so the operator need not repeat it on
    // each line; without an open editor the calculation starts switched on.
    DefineCampo("efetuar_calculos", nota ? nota->ultima_flag_efetuar : true);
}

// Attaches to `campo` a rule that keeps its description in step. A blank code clears the
// description; a code not found clears both, so that an unknown code cannot be stored.
void TfrmDetalheNotaItem::Descricao(const std::string& campo, const std::string& sql, const std::string& nome,
                                    const std::string& campo_descricao, bool texto) {
    // Everything is captured by copy: the rule runs long after this method has returned, when
    // references to its arguments would be dead.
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
        // The values are matched by position, so the company must come second, as in the
        // statements that use :emp. Statements without it get the code alone.
        if (sql.find(":emp") != std::string::npos) p.push_back(ProjetoAtual().iEmp);
        // An incoming line's code missing from its table is cleared without a word.
        if (!BuscaValorString(descricao, sql, p, nome, !tipo.entrada)) {
            DefineCampo(campo, Null);
            DefineCampo(campo_descricao, Null);
            return;
        }
        DefineCampo(campo_descricao, descricao);
        // A CFOP without ICMS imposes CST 40 and CSOSN 400 on an outgoing line. Both are set
        // through their fields, so their descriptions and the line's taxes follow.
        if (!tipo.entrada && campo == "cfop" && CfopSemICMS(Trim(v.AsString()))) {
            DefineCampo("cst", 40);
            DefineCampo("csosn", 400);
        }
    });
}

// Reads a product for both ways of choosing one. `onde` carries the caller's join of `unidades`
// (alias u) as well as the condition with its one parameter; the company is added after it. On
// true `q` stands on the product; on false the operator has been told and `campo` is cleared, so
// the caller has only to return.
bool TfrmDetalheNotaItem::LeProduto(TQuery& q, const std::string& onde, const Variant& chave, const std::string& campo,
                                    const char* inativo) {
    if (!AbreSQL(q,
                 "select m.*, u.uni_003, s.quantidade as estoque from materiais m"
                 " left join setor_estoque_material s on s.id_material = m.mat_001 and s.id_empresa = m.emp_001"
                 "  and s.id_setor = m.id_setor" +
                     onde + " and m.emp_001 = :emp",
                 {chave, ProjetoAtual().iEmp})) {
        MessageBox("Produto não encontrado!", "Atenção", DialogIcon::Information);
        DefineCampo(campo, Null);
        return false;
    }
    // Situation 3 is an inactive product: it exists, but cannot go on a new choice, and the caller
    // supplies the wording.
    if (q.FieldByName("sit_001").AsInteger() == 3) {
        MessageBox(inativo, "Atenção", DialogIcon::Information);
        DefineCampo(campo, Null);
        return false;
    }
    return true;
}

// Fills an outgoing line from the product id. An empty id returns at once, which also ends the
// call that follows when LeProduto clears a refused id.
void TfrmDetalheNotaItem::EscolheProduto() {
    const Variant id = Campo("id_material");
    if (id.IsEmpty()) return;
    TQuery q;
    // A product without a unit row counts as missing.
    if (!LeProduto(q, " join unidades u on u.uni_001 = m.uni_001 and u.emp_001 = m.emp_001 where m.mat_001 = :chave",
                   id.AsInteger(), "id_material",
                   "Não é possível adicionar estes item pois o produto encontra-se inativo!"))
        return;
    auto valor = [&](const char* c) { return q.FieldByName(c).Value(); };
    DefineCampo("descricao_material", valor("mat_003"));
    DefineCampo("codigo_material", valor("mat_004"));
    DefineCampo("estoque", valor("estoque"));
    DefineCampo("unidade", valor("uni_003"));
    DefineCampo("ncm", valor("ncm"));
    CopiaTributosProduto(*this, q);
    // The sale price comes after the codes and rates, so the calculation it starts already uses
    // the new product's taxes.
    DefineCampo("valor_unitario", valor("mat_008"));
    DefineCampo("codigo_anp", valor("codigo_anp"));
    const char* coluna = nullptr;
    // The invoice's purpose and the customer's state choose which CFOP of the product is used:
    // purpose 0 within the same state takes `cfop_consumidor`, purpose 3 to another state takes
    // `cfop_devolucao_outra_uf`. For other purposes no column is chosen and the CFOP already on
    // the line stays.
    switch (finalidade_nota) {
        case 0: coluna = mesma_uf_cliente ? "cfop_consumidor" : "cfop_venda_outra_uf"; break;
        case 3: coluna = mesma_uf_cliente ? "cfop_devolucao" : "cfop_devolucao_outra_uf"; break;
        case 9: coluna = mesma_uf_cliente ? "cfop_garantia" : "cfop_garantia_outra_uf"; break;
        default: break;
    }
    // Has to follow CopiaTributosProduto: the rule of the CFOP may impose CST 40 and CSOSN 400,
    // and copying the product's codes afterwards would undo that.
    if (coluna) DefineCampo("cfop", valor(coluna));
    // Falls back on the invoice's CFOP when the product has none or when the rule above cleared an
    // unknown one. An empty CFOP of the invoice is stored as null, not as an empty text.
    if (Trim(Campo("cfop").AsString()).empty()) DefineCampo("cfop", cfop_nota.empty() ? Variant(Null) : Variant(cfop_nota));
}

void TfrmDetalheNotaItem::EscolheProdutoPorCodigo() {
    // Only a product line looks its code up: a raw material's id shown in the same field is not a
    // product's code.
    const std::string codigo = Trim(Campo("codigo_material").AsString());
    if (codigo.empty() || Campo("tipo_item").AsString() != "M") return;
    TQuery q;
    // The unit is joined loosely here, so a product without one is accepted, unlike on an outgoing
    // line. A combo is left out by the condition and is therefore reported as not found.
    if (!LeProduto(q,
                   " left join unidades u on u.uni_001 = m.uni_001 and u.emp_001 = m.emp_001"
                   " where m.mat_004 = :chave and not m.utiliza_combo",
                   codigo, "codigo_material", "Não é possível adicionar este item pois o produto encontra-se inativo!"))
        return;
    // On an incoming line `id_material` has no rule of its own, so setting it does not read the
    // product a second time.
    DefineCampo("id_material", q.FieldByName("mat_001").Value());
    DefineCampo("descricao", q.FieldByName("mat_003").Value());
    DefineCampo("estoque", q.FieldByName("estoque").Value());
    DefineCampo("unidade", q.FieldByName("uni_003").Value());
    DefineCampo("ncm", q.FieldByName("ncm").Value());
    CopiaTributosProduto(*this, q);
    // An incoming line is valued at cost. Setting the price also raises `flag_calcula_bases`, so
    // bases typed for the previous product are replaced.
    DefineCampo("valor_unitario", q.FieldByName("mat_012").Value());
    // Unlike on an outgoing line, the product's own CFOP is not consulted: a CFOP already on the
    // line stays, and a blank one takes the invoice's.
    if (Trim(Campo("cfop").AsString()).empty()) DefineCampo("cfop", cfop_nota.empty() ? Variant(Null) : Variant(cfop_nota));
}

// Fills an incoming line from a raw material. It supplies description, unit, stock and cost but no
// fiscal codes or rates, so those on the line stay as they are.
void TfrmDetalheNotaItem::EscolheComposicao() {
    const Variant id = Campo("id_composicao");
    if (id.IsEmpty()) return;
    TQuery q;
    if (!AbreSQL(q,
                 "select c.descricao, c.valor_custo, u.uni_003, s.quantidade as estoque from composicao c"
                 " left join unidades u on u.uni_001 = c.id_unidade and u.emp_001 = c.id_empresa"
                 " left join setor_estoque_composicao s on s.id_composicao = c.id_composicao and"
                 " s.id_empresa = c.id_empresa and s.id_setor = c.id_setor"
                 " where c.id_composicao = :id and c.id_empresa = :emp",
                 {id.AsInteger(), ProjetoAtual().iEmp})) {
        MessageBox("Item não encontrado!", "Atenção", DialogIcon::Information);
        DefineCampo("id_composicao", Null);
        return;
    }
    DefineCampo("descricao", q.FieldByName("descricao").Value());
    // Shows the id in the code field. This triggers the product lookup, which returns at once
    // because the line is not of type "M".
    DefineCampo("codigo_material", IntToStr(id.AsInteger()));
    DefineCampo("estoque", q.FieldByName("estoque").Value());
    DefineCampo("unidade", q.FieldByName("uni_003").Value());
    DefineCampo("valor_unitario", q.FieldByName("valor_custo").Value());
    if (Trim(Campo("cfop").AsString()).empty()) DefineCampo("cfop", cfop_nota.empty() ? Variant(Null) : Variant(cfop_nota));
}

// Opens the product registration on top of this editor and, if a product with a code is there when
// it closes, puts that product on the line.
void TfrmDetalheNotaItem::btCadastrarProdutoClick() {
    if (!tipo.entrada || !EmEdicao()) return;
    std::unique_ptr<QDialog> cadastro = CriaTela("TfrmDetalheProduto", this, {0});
    // The combo page is hidden because a combo could not be used here: the lookup by code leaves
    // combos out.
    if (QWidget* combo = cadastro->findChild<QWidget*>("pgCombo"))
        if (auto* paginas = cadastro->findChild<QTabWidget*>())
            paginas->setTabVisible(paginas->indexOf(combo), false);
    ExibeModal(*cadastro, "TfrmDetalheProduto");
    auto* produto = dynamic_cast<TRegistroCadastro*>(cadastro.get());
    if (produto && produto->TemRegistro() && !produto->Campo("mat_004").IsEmpty()) {
        // The type has to be changed before the code is set, since the lookup ignores codes while
        // the line is a raw material.
        if (Campo("tipo_item").AsString() != "M") DefineCampo("tipo_item", std::string("M"));
        DefineCampo("codigo_material", produto->Campo("mat_004").AsString());
    }
    // The focus moves to the quantity even when no product was registered.
    if (QWidget* q = findChild<QWidget*>("edQuantidade")) q->setFocus();
}

// Zeroes rates, bases and tax values together, so that no tax is left over from a rate that is
// gone. The CST, CSOSN and CFOP codes and the exempt value are kept.
void TfrmDetalheNotaItem::LimpaTributos() {
    // The same fields as LimpaTributos of a row.
    for (const char* c : {"icms_aliq", "valor_base_icms", "icms_aliq_reducao", "valor_icms", "mvast",
                          "valor_base_icms_sub", "valor_icms_sub", "valor_base_ipi", "ipi_aliq", "valor_ipi",
                          "valor_base_pis_cofins", "pis_aliq", "valor_pis", "cofins_aliq", "valor_cofins"})
        DefineCampo(c, 0.0);
}

// Recalculates the line from its current fields. The subtotal is refreshed on each call with a
// row; the rest needs the row in editing and no calculation already under way.
void TfrmDetalheNotaItem::qrCadastroCalcFields() {
    if (!TemRegistro()) return;
    DefineCampo("valor_subtotal", Campo("quantidade").AsFloat() * Campo("valor_unitario").AsFloat());
    // The fields written below have rules that call this method again. Without this return each
    // write would start another calculation inside the current one.
    if (flag_calculando) return;
    flag_calculando = true;
    // Lowers the flag on the way out whichever way that is: the early return just below, the
    // normal end or an exception. A flag left up would stop all later calculations of the line.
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
    l.icms_aliq_reducao = Campo("icms_aliq_reducao").AsFloat();
    l.pis_aliq = Campo("pis_aliq").AsFloat();
    l.cofins_aliq = Campo("cofins_aliq").AsFloat();
    // An empty switch counts as on, so a row that never had it set is still calculated.
    l.efetuar_calculos =
        tipo.entrada || Campo("efetuar_calculos").IsEmpty() || Campo("efetuar_calculos").AsBoolean();
    // The bases and taxes now in the row go in too, so the calculation starts from what was typed
    // and not from zero.
    l.valor_base_icms = Campo("valor_base_icms").AsFloat();
    l.valor_icms = Campo("valor_icms").AsFloat();
    l.valor_base_pis_cofins = Campo("valor_base_pis_cofins").AsFloat();
    l.valor_pis = Campo("valor_pis").AsFloat();
    l.valor_cofins = Campo("valor_cofins").AsFloat();
    contexto.regime_empresa = regime_empresa;
    // For an incoming line this is true after a change of unit price and false once a base has
    // been typed or the editor has just opened.
    contexto.calcula_bases = flag_calcula_bases;
    CalcularItemNotaSaida(l, contexto);
    // On an outgoing line the reduction follows the code and is written even with the calculation
    // off; an incoming one keeps the typed rate.
    if (!tipo.entrada) DefineCampo("icms_aliq_reducao", l.icms_aliq_reducao);
    if (l.efetuar_calculos) {
        // A base typed on an incoming line is left alone here, while the taxes below are still
        // written.
        if (!tipo.entrada || flag_calcula_bases) {
            // Ties go to the even digit: 0.125 becomes 0.12 and 0.375 becomes 0.38.
            DefineCampo("valor_base_icms", RoundHalfEven(l.valor_base_icms, 2));
            DefineCampo("valor_base_pis_cofins", RoundHalfEven(l.valor_base_pis_cofins, 2));
        }
        DefineCampo("valor_icms", RoundHalfEven(l.valor_icms, 2));
        DefineCampo("valor_pis", RoundHalfEven(l.valor_pis, 2));
        DefineCampo("valor_cofins", RoundHalfEven(l.valor_cofins, 2));
    }
    DefineCampo("valor_desconto_perc", l.valor_desconto_perc);
    // Written whether or not taxes are calculated, so quantity, price, discount and expenses still
    // move the total when the operator types the taxes by hand.
    DefineCampo("valor_total", RoundHalfEven(l.valor_total, 2));
}

// Puts the standard remark on a reduced base into the invoice's complementary information when an
// outgoing line has CST 20. Text already there is left alone, so the operator's own words survive
// and a second line with CST 20 does not repeat the remark.
void TfrmDetalheNotaItem::NotaDeReducao() {
    if (tipo.entrada) return;
    std::string cst;
    // The code is padded to two digits before the comparison, so 0 reads "00". The empty test
    // beside it keeps a missing code apart from code 0.
    FormataNumeroZeros(2, 0, cst, Campo("cst").AsInteger());
    if (Campo("cst").IsEmpty() || cst != "20") return;
    TfrmDetalheNota* nota = TfrmDetalheNota::Atual();
    // The remark goes into the record of the open invoice editor and is not stored from here; with
    // no editor open, or one without a record, nothing is done.
    if (nota && nota->TemRegistro() && Trim(nota->Campo("info_complementar").AsString()).empty())
        nota->DefineCampo("info_complementar", std::string(kObservacaoBaseReduzida));
}

bool TfrmDetalheNotaItem::btSalvarClick() {
    // A refused save leaves the editor open and the invoice untouched, so the remark is added only
    // once the line is stored.
    if (!TfrmCadastroFilhaNota::btSalvarClick()) return false;
    NotaDeReducao();
    return true;
}

void TfrmDetalheNotaItem::btCancelarClick() {
    // Comes before the inherited cancel, while the row still holds the CST that the remark depends
    // on.
    NotaDeReducao();
    TfrmCadastroFilhaNota::btCancelarClick();
}

}  // namespace vantre
