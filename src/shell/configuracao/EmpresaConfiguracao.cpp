/*
 * Loads one company row into memory, lets the screen edit a copy and writes the changed columns
 * back. The field table drives the select, the required-field check, the comparison and the
 * update. Abre fills a read copy (lido_) and a working copy (atual_), both with passwords in plain
 * form; DefineValor and the CEP, city and document routines change the working copy alone. Post
 * compares the two, protects the passwords again, runs the update and then brings the read copy
 * level. Abre must have succeeded, or Post does nothing.
 */
#include "shell/configuracao/EmpresaConfiguracao.h"

#include <algorithm>

#include "base/Dialogs.h"
#include "base/Exception.h"
#include "base/ProtectedValue.h"
#include "base/Text.h"
#include "base/TextUtils.h"
#include "shell/db/Funcao_DB.h"
#include "shell/db/Query.h"

namespace vantre {

namespace {

using C = TipoCampoEmpresa;
using P = Pagina;

// Each first entry is spliced into SQL as a column of empresas, so it must exist there under that
// exact name. A new row is loaded, compared and saved with no further code. The closing flag marks
// the fields Post refuses to leave blank, and the table's order decides which is reported first:
// with Razão Social and CNPJ both blank, Razão Social is named.
const std::vector<CampoEmpresa> kCampos = {
    {"emp_001", C::Inteiro, P::Empresa, "Código", 0, false},
    {"emp_002", C::Texto, P::Empresa, "Razão Social", 80, true},
    {"emp_003", C::Texto, P::Empresa, "Nome Fantasia", 80, false},
    {"emp_012", C::Lista, P::Empresa, "Tipo", 0, true},
    {"emp_004", C::Texto, P::Empresa, "CNPJ / CPF / Outros", 20, true},
    {"emp_005", C::Texto, P::Empresa, "Insc. Est. / RG", 20, false},
    {"emp_006", C::Texto, P::Empresa, "Inscrição Munícipal", 20, false},
    {"cep_002", C::Texto, P::Empresa, "CEP", 9, false},
    {"cep_004", C::Texto, P::Empresa, "Endereço", 125, false},
    {"emp_007", C::Texto, P::Empresa, "Número", 10, false},
    {"emp_008", C::Texto, P::Empresa, "Complemento", 10, false},
    {"cep_003", C::Texto, P::Empresa, "Bairro", 50, false},
    {"cid_001", C::Inteiro, P::Empresa, "Cidade", 0, false},
    {"emp_013", C::Texto, P::Empresa, "Telefone", 15, false},
    {"celular", C::Texto, P::Empresa, "Celular", 15, false},
    {"emp_014", C::Texto, P::Empresa, "E-mail", 80, false},
    {"crt_codigo", C::Lista, P::Empresa, "Regime tributário", 0, false},
    {"identificador", C::Texto, P::Empresa, "Identificador", 10, false},
    {"ramo_atividade", C::Lista, P::Empresa, "Ramo de atividade", 0, false},
    {"servidorsmtp", C::Texto, P::Empresa, "Servidor SMTP", 50, false},
    {"portasmtp", C::Texto, P::Empresa, "Porta", 10, false},
    {"usuariosmtp", C::Texto, P::Empresa, "Usuário", 255, false},
    {"senhasmtp", C::Senha, P::Empresa, "Senha", 50, false},
    {"sslsmtp", C::MarcaSN, P::Empresa, "Email SSL - Conexão Segura", 0, false},
    {"tlssmtp", C::MarcaSN, P::Empresa, "Email TLS - Conexão Segura", 0, false},
    {"b_pdv_coletivo", C::Marca, P::Geral, "Utiliza PDV Coletivo", 0, false},
    {"b_pdv_nao_coletivo", C::Marca, P::Geral,
     "Utiliza caixa individual ( Marque essa opção caso queira trabalhar com caixas individuais)", 0, false},
    {"b_permite_fechamento_caixa_venda_aberta", C::Marca, P::Geral, "Permite fechamento de caixa com venda em aberto",
     0, false},
    {"b_permite_fechamento_caixa_outro_usuario", C::Marca, P::Geral,
     "Permite fechamento de caixa por outro usuário diferente do de abertura", 0, false},
    {"b_permite_fechamento_caixa_venda_pag_antecipado", C::Marca, P::Geral,
     "Permite fechamento de caixa que recebeu pagamento parcial de venda (mesa/comanda em aberto)", 0, false},
    {"b_permite_troco_todas_formas", C::Marca, P::Geral, "Permite receber troco de qualquer forma de pagamento", 0,
     false},
    {"b_buscar_valores_fechamento_caixa", C::Marca, P::Geral, "Buscar valores de pagamentos no fechamento do caixa", 0,
     false},
    {"id_contacorrente_caixa", C::Lista, P::Geral, "Conta Corrente Caixa padrão", 0, false},
    {"b_utiliza_controle_cliente", C::Marca, P::Geral, "Utiliza controle de clientes ", 0, false},
    {"b_atualiza_custo_material_composicao", C::Marca, P::Geral,
     "Atualizar o valor custo dos materiais ao alterar valor de custo do ingrediente (item de composição)", 0, false},
    {"b_considera_rendimento_entrada_composicao", C::Marca, P::Geral,
     "Considerar rendimento para corrigir valor de custo do ingrediente (item de composição) na entrada de estoque", 0,
     false},
    {"numero_nfce", C::Inteiro, P::NFe, "Última nota", 0, false},
    {"serie_nfce", C::Inteiro, P::NFe, "Série", 0, false},
    {"numero_nfe", C::Inteiro, P::NFe, "Última Nota", 0, false},
    {"serie_nfe", C::Inteiro, P::NFe, "Série", 0, false},
    {"id_conta_padrao_cpagar_nfe", C::Lista, P::NFe, "Conta padrão para lançamento de contas a pagar", 0, false},
    {"inserir_custos_impostos_importacao_nfe", C::Marca, P::NFe,
     "Inserir custo de IPI e Substituição tributária no custo do produto", 0, false},
    {"numero_comanda_inicio", C::Inteiro, P::Comanda, "Início", 0, false},
    {"numero_comanda_fim", C::Inteiro, P::Comanda, "Fim", 0, false},
    {"taxadeliverypadrao", C::Real, P::Delivery, "Taxa delivery padrão", 0, false},
    {"tempo_espera_delivery", C::Inteiro, P::Delivery, "Informe o tempo de espera para entrega", 0, false},
    {"utiliza_ifood", C::Marca, P::Delivery, "Utiliza controle IFood", 0, false},
    {"cliente_id_ifood", C::Texto, P::Delivery, "Cliente id:", 50, false},
    {"cliente_secret_ifood", C::Senha, P::Delivery, "Cliente Secret", 50, false},
    {"username_ifood", C::Texto, P::Delivery, "Usuario:", 50, false},
    {"password_ifood", C::Senha, P::Delivery, "Senha", 50, false},
    {"taxa_juros", C::Real, P::Financeiro, "Taxa de juros (%)", 0, false},
    {"tipo_calculo_juros", C::Lista, P::Financeiro, "Tipo de cálculo de juros", 0, false},
    {"juros_mora_valor", C::Real, P::Financeiro, "Mora diária (R$)", 0, false},
    {"juros_mora_percent", C::Real, P::Financeiro, "Mora diária (%)", 0, false},
    {"usuario_dropbox", C::Texto, P::Backup, "Usúario DropBox", 100, false},
    {"senha_dropbox", C::Senha, P::Backup, "Senha", 100, false},
    {"campo_doc_cliente_cnoturna", C::Lista, P::CasaNoturna, "Identificar cliente por:", 1, false},
};

// Values joined from other tables, for display. They must match the names and aliases in the
// select of Abre. Being absent from kCampos, they are not compared or written by Post, so changing
// one does not make the record dirty.
const std::vector<std::string> kJuntados = {"cid_002", "cod_ibge", "est_003", "pai_002", "inclusao", "edicao",
                                            "situacao"};

bool Contem(const std::vector<std::string>& v, const std::string& s) { return std::find(v.begin(), v.end(), s) != v.end(); }

// Decides whether a field counts as edited. When either side is text the comparison is textual, so
// "05" and "5" differ; otherwise both are compared as numbers, so 5 and 5.0 are the same.
bool MesmoValor(const Variant& a, const Variant& b) {
    const bool va = a.IsEmpty() || ((a.GetKind() == Variant::Kind::Text) && a.AsString().empty());
    const bool vb = b.IsEmpty() || ((b.GetKind() == Variant::Kind::Text) && b.AsString().empty());
    // An empty variant and an empty string are equal here, so a null column that an edit control
    // hands back as "" is not a change. Blank against the text "0" is one.
    if (va || vb) return va == vb;
    if ((a.GetKind() == Variant::Kind::Text) || (b.GetKind() == Variant::Kind::Text)) return a.AsString() == b.AsString();
    return a.AsFloat() == b.AsFloat();
}

}  // namespace

const std::vector<CampoEmpresa>& CamposEmpresa() { return kCampos; }

// Exact, case-sensitive match; joined columns such as cid_002 give nullptr. The pointer refers to
// the constant table, so callers need not free or copy it.
const CampoEmpresa* ProcuraCampoEmpresa(const std::string& coluna) {
    for (const auto& c : kCampos)
        if (coluna == c.coluna) return &c;
    return nullptr;
}

bool CampoProtegido(const std::string& coluna) {
    const CampoEmpresa* c = ProcuraCampoEmpresa(coluna);
    return c && c->tipo == C::Senha;
}

TRegistroEmpresa::TRegistroEmpresa(TConexao& conexao) : conexao_(conexao) {}

// Everything from an earlier company is cleared first. When the row is not found the object
// therefore stays closed and empty: Valor gives Null and Post returns 0.
bool TRegistroEmpresa::Abre(int id_empresa) {
    aberto_ = false;
    lido_.clear();
    atual_.clear();
    ilegiveis_.clear();
    emClaro_.clear();
    std::string colunas;
    // The emp. prefix is needed because the joined tables repeat some names, cid_001 among them,
    // which would be ambiguous alone. The list begins "emp.emp_001, emp.emp_002".
    for (const auto& c : kCampos) colunas += std::string(colunas.empty() ? "" : ", ") + "emp." + c.coluna;
    TQuery q(conexao_);
    // Left outer joins keep the company row when its city, state, country or either user is
    // missing; those columns then come back null.
    const bool achou = AbreSQL(
        q,
        "select " + colunas +
            ", cid.cid_002, cid.cid_003 as cod_ibge, est.est_003, pai.pai_002, usu_1.usu_002 as inclusao, "
            "usu_2.usu_002 as edicao, cast(fn_situacoes(emp.sit_001) as varchar(40)) as situacao "
            "from empresas emp left outer join cidades cid on cid.cid_001 = emp.cid_001 "
            "left outer join estados est on est.est_001 = cid.est_001 "
            "left outer join paises pai on pai.pai_001 = est.pai_001 "
            "left outer join usuarios usu_1 on usu_1.usu_001 = emp.usu_001_1 "
            "left outer join usuarios usu_2 on usu_2.usu_001 = emp.usu_001_2 where emp.emp_001 = :id",
        VariantArray{id_empresa});
    if (!achou) return false;
    for (const auto& c : kCampos) lido_[c.coluna] = q.FieldByName(c.coluna).Value();
    for (const auto& j : kJuntados) lido_[j] = q.FieldByName(j).Value();
    std::vector<std::string> titulos;
    // A stored password takes one of three paths: an empty one is left alone, one not in protected
    // form is kept as it is and noted in emClaro_ so that Post protects it, and a protected one is
    // replaced by its plain value.
    for (const auto& c : kCampos) {
        if (c.tipo != C::Senha) continue;
        const std::string guardado = lido_[c.coluna].AsString();
        if (guardado.empty()) continue;
        if (!EhValorProtegido(guardado)) {
            emClaro_.push_back(c.coluna);
            continue;
        }
        try {
            lido_[c.coluna] = DesprotegeValor(guardado);
        } catch (const Exception&) {
            // An unreadable password is blanked before the working copy is taken, so both copies
            // agree and the blank does not look like an edit. Loading goes on with the other
            // fields.
            lido_[c.coluna] = std::string();
            ilegiveis_.push_back(c.coluna);
            titulos.push_back(std::string("\"") + c.titulo + "\" (" + c.coluna + ")");
        }
    }
    // Copied after the passwords are in plain form. Copying earlier would make each protected
    // password differ from its read value and appear changed.
    atual_ = lido_;
    id_ = id_empresa;
    aberto_ = true;
    if (!titulos.empty()) {
        std::string lista;
        for (const auto& t : titulos) lista += "\n  " + t;
        MessageBox("As senhas abaixo da empresa não puderam ser lidas com a chave desta instalação "
                   "(CONF/INSTALACAO.INI) e aparecem vazias:" +
                       lista +
                       "\n\nCopie o arquivo da primeira estação de trabalho ou informe as senhas novamente; enquanto "
                       "não forem informadas, as gravadas não são alteradas.",
                   "Atenção", DialogIcon::Warning);
    }
    return true;
}

// A column that was not loaded or set reads as Null, with no error for a misspelled name.
Variant TRegistroEmpresa::Valor(const std::string& coluna) const {
    auto it = atual_.find(coluna);
    return it == atual_.end() ? Variant(Null) : it->second;
}

// Stores the value as given and triggers no lookup: after setting cid_001, cep_002 or emp_012 the
// caller must run the matching routine below to refresh the dependent fields.
void TRegistroEmpresa::DefineValor(const std::string& coluna, const Variant& valor) { atual_[coluna] = valor; }

// Lists the edited columns in table order. emp_001 is left out because it is the key in the where
// clause of Post, and a column missing from either copy is passed over.
std::vector<std::string> TRegistroEmpresa::Alterados() const {
    std::vector<std::string> v;
    for (const auto& c : kCampos) {
        if (std::string(c.coluna) == "emp_001") continue;
        auto a = lido_.find(c.coluna);
        auto b = atual_.find(c.coluna);
        if (a == lido_.end() || b == atual_.end()) continue;
        if (!MesmoValor(a->second, b->second)) v.push_back(c.coluna);
    }
    return v;
}

// Returns the result of the update, or 0 when no company is open or nothing needs saving. A blank
// required field shows a message and raises EAbort before any SQL runs.
int TRegistroEmpresa::Post() {
    if (!aberto_) return 0;
    for (const auto& c : kCampos) {
        if (!c.obrigatorio) continue;
        const Variant v = Valor(c.coluna);
        // Spaces alone count as blank. The check covers unchanged fields too, so a company loaded
        // without its CNPJ cannot be saved until one is entered.
        if (v.IsEmpty() || Trim(v.AsString()).empty()) {
            MessageBox(std::string("Campo obrigatório: ") + c.titulo, "Atenção", DialogIcon::Warning);
            throw EAbort();
        }
    }
    std::vector<std::string> colunas = Alterados();
    // The first test prevents naming a column twice, which an update statement does not accept.
    for (const auto& c : emClaro_)  // an older plain password is protected at this save
        if (!Contem(colunas, c) && !Contem(ilegiveis_, c)) colunas.push_back(c);
    for (const auto& c : ilegiveis_)  // not typed again: the stored value stays
        colunas.erase(std::remove(colunas.begin(), colunas.end(), c), colunas.end());
    // Tested after the plain passwords are added, so protecting one of them is enough reason to
    // save.
    if (colunas.empty()) return 0;
    std::string sets;
    VariantArray valores;
    // Placeholders are numbered by position and the values pushed in the same order, with the id
    // last. Changing emp_002 and emp_005 gives "emp_002 = :v0, emp_005 = :v1" and the values v0,
    // v1, id.
    for (size_t i = 0; i < colunas.size(); ++i) {
        const std::string& col = colunas[i];
        sets += (i ? ", " : "") + col + " = :v" + std::to_string(i);
        Variant v = Valor(col);
        const CampoEmpresa* campo = ProcuraCampoEmpresa(col);
        // Empty text becomes null, which numeric columns need; MarcaSN fields keep their empty
        // string. This comes before the protection step so that a cleared password is stored as
        // null, not as a protected empty string. campo is not null here, as the names in colunas
        // come from kCampos.
        if ((v.GetKind() == Variant::Kind::Text) && v.AsString().empty() && campo->tipo != C::MarcaSN) v = Variant(Null);
        if (campo->tipo == C::Senha && !v.IsEmpty()) v = ProtegeValor(v.AsString());
        valores.push_back(v);
    }
    valores.push_back(id_);
    const int n = ExecutaSQLParametros("update empresas set " + sets + " where emp_001 = :id", valores, conexao_);
    // Reached only when the update did not raise, so after a failure the edits still count as
    // changed and Post can be called again.
    for (const auto& col : colunas) lido_[col] = atual_[col];
    emClaro_.clear();
    return n;
}

// Fills the address from the CEP table, in the working copy only. A blank or unknown CEP leaves
// the present address as it is.
void TRegistroEmpresa::CepAlterado() {
    const std::string cep = Texto("cep_002");
    if (cep.empty()) return;
    TQuery q(conexao_);
    if (!AbreSQL(q,
                 "select cep.cep_001, cep.cid_001, cep.cep_002, cep.cep_004, cep.cep_003, cid.cid_002, est.est_003, "
                 "pai.pai_002 from ceps cep left join cidades cid on cid.cid_001 = cep.cid_001 "
                 "left join estados est on est.est_001 = cid.est_001 left join paises pai on pai.pai_001 = est.pai_001 "
                 "where cep.cep_002 = :cep",
                 VariantArray{cep}))
        return;
    // The city code must be set before CidadeAlterada, which reads it to fill the state, country
    // and IBGE code.
    DefineValor("cid_001", q.FieldByName("cid_001").Value());
    CidadeAlterada();
    DefineValor("cid_002", q.FieldByName("cid_002").Value());
    DefineValor("cep_004", q.FieldByName("cep_004").Value());
}

// Refreshes the fields that depend on cid_001. A blank city is a valid choice: it clears them and
// returns true. False is returned only when the code matches no city.
bool TRegistroEmpresa::CidadeAlterada() {
    const Variant id = Valor("cid_001");
    if (id.IsEmpty() || ((id.GetKind() == Variant::Kind::Text) && Trim(id.AsString()).empty())) {
        for (const char* c : {"cid_002", "est_003", "pai_002", "cod_ibge"}) DefineValor(c, Variant(Null));
        return true;
    }
    std::string nome;
    if (!BuscaValorString(nome, "select cid_002 from cidades where cid_001 = :id", VariantArray{id.AsInteger()},
                          "Cidade", true, conexao_)) {
        // The rejected code is removed too, so a later Post cannot write a city that does not
        // exist.
        DefineValor("cid_001", Variant(Null));
        for (const char* c : {"cid_002", "est_003", "pai_002", "cod_ibge"}) DefineValor(c, Variant(Null));
        return false;
    }
    DefineValor("cid_002", nome);
    TQuery q(conexao_);
    // Inner joins here: a city without a state or country gives no row, its IBGE code is emptied
    // and the warning below appears.
    if (AbreSQL(q,
                " select e.est_003, p.pai_002, c.cid_003 from cidades c  join estados e  on c.est_001=e.est_001  "
                "join paises p on e.pai_001=p.pai_001  where c.cid_001= :id",
                VariantArray{id.AsInteger()})) {
        DefineValor("est_003", q.FieldByName("est_003").Value());
        DefineValor("pai_002", q.FieldByName("pai_002").Value());
        DefineValor("cod_ibge", q.FieldByName("cid_003").Value());
    } else {
        DefineValor("cod_ibge", Variant(Null));
    }
    // This only warns; the city stays selected and the result is still true.
    if (Trim(Texto("cod_ibge")).empty())
        MessageBox("A cidade selecionada não possui código de IBGE. Este é um campo obrigatório para SAT e NFCe!",
                   "Atenção", DialogIcon::Warning);
    return true;
}

// Type 1 is the 14-digit CNPJ layout and type 2 the 11-digit CPF one. Any other type gives an
// empty mask, which TipoDocumentoAlterado takes as leaving the number as typed.
std::string TRegistroEmpresa::MascaraDocumento(int tipo) {
    if (tipo == 1) return "99.999.999/9999-99";
    if (tipo == 2) return "999.999.999-99";
    return {};
}

void TRegistroEmpresa::TipoDocumentoAlterado() {
    const std::string mascara = MascaraDocumento(Valor("emp_012").AsInteger());
    if (mascara.empty()) return;
    DefineValor("emp_004", AplicaMascara(mascara, Texto("emp_004")));
}

// Finds only accounts marked b_pagar that belong to the open company, so it depends on the id_ set
// by Abre. No account chosen gives an empty text without a query.
std::string TRegistroEmpresa::DescricaoContaPagar(bool avisa) {
    const Variant id = Valor("id_conta_padrao_cpagar_nfe");
    if (id.IsEmpty()) return {};
    std::string d;
    BuscaValorString(d, "select descricao from conta where id_conta = :id and b_pagar and id_empresa = :emp",
                     VariantArray{id.AsInteger(), id_}, "Conta", avisa, conexao_);
    return d;
}

// Sets both outputs on every call, and at most one is true: type 3 enables the amount, type 4 the
// percentage, and type 1, for example, neither.
void TRegistroEmpresa::MoraHabilitada(int tipo, bool& valor, bool& percentual) {
    valor = tipo == 3;
    percentual = tipo == 4;
}

}  // namespace vantre
