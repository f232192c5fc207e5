/*
 * Carries the sale logic shared by the counter, touch counter and checkout screens, with tela_
 * choosing the rights, settings and queries that differ. venda_ holds one sale at a time and
 * emEdicao_ tells whether there is one. NovoRegistro or AbreVenda bring the sale in, PreparaCodigo
 * turns typed text into the product in produto_, InsereVendaItem writes the line, and FechaVenda
 * empties the screen. Writes of lines, totals and parking go through EscreveVendaAtual, which lets
 * go of a sale closed elsewhere. CarregaParametrosConfig has to run before the settings it fills
 * are used.
 */
#include "sales/VendaBalcaoBase.h"

#include <QCloseEvent>
#include <QLineEdit>

#include "base/Clock.h"
#include "base/Dialogs.h"
#include "base/Exception.h"
#include "base/Format.h"
#include "base/SettingsStore.h"
#include "base/Text.h"
#include "base/TextUtils.h"
#include "base/Workstation.h"
#include "devices/DAZaBAL.h"
#include "sales/BalancaVenda.h"
#include "sales/CodigoDigitado.h"
#include "sales/TamanhoVenda.h"
#include "sales/uPDVCliente.h"
#include "sales/uPDVFechamento.h"
#include "sales/uPesquisavendabalcao1.h"
#include "sales/uVendaSelecaoPreco.h"
#include "sales/uVendaSelecaoTamanho.h"
#include "sales/uVendaSelecaoVendedor.h"
#include "shell/access/uPermissoes.h"
#include "shell/db/Transacao.h"
#include "shell/db/uProjeto.h"
#include "shell/forms/Telas.h"
#include "shell/menu/uMenu.h"
#include "shell/printing/ImpressoraPOS.h"
#include "shell/venda/BloqueioVenda.h"
#include "shell/venda/uCancelamento.h"
#include "shell/venda/uEstoque.h"
#include "shell/venda/uPrecos.h"
#include "shell/venda/uUtilitarios.h"
#include "shell/venda/uVenda.h"
#include "ui/DataGrid.h"
#include "ui/Edits.h"
#include "ui/EventBoundary.h"

namespace vantre {

namespace {

void Atencao(const std::string& texto, DialogIcon icone = DialogIcon::Information) {
    MessageBox(texto, "Atenção", icone);
}

// The line's sale, still being entered: the condition of the line insert over its group's values.
const char* const kCondicaoItemVenda =
    "exists (select 1 from venda v where v.emp_001 = $1 and v.ven_001 = $2 and v.sit_001 = 0)";

using T = TVendaBalcaoBase;

// What tells the three screens apart: their rights, the cancellation's justification.
struct Perfil {
    // Both rights are column names of usuarios that are joined into the SQL text, so they must
    // match the table exactly.
    const char* direito_acesso;
    const char* direito_cancelamento;
    const char* justificativa_cancelamento;  // empty: CancelaVenda asks for one
};
// The profiles are static, so the returned reference stays valid. The touch counter shares the
// counter's rights and differs in its justification alone; a screen that is neither checkout nor
// touch gets the counter's profile.
const Perfil& PerfilDe(TTelaVendaBalcao tela) {
    static const Perfil balcao{"b_acesso_venda_balcao", "b_cancelamento_balcao", ""};
    static const Perfil pdv{"b_acesso_venda_pdv", "b_cancelamento_pdv", "CANCELAMENTO PDV"};
    static const Perfil touch{"b_acesso_venda_balcao", "b_cancelamento_balcao", "Cancelamento - Balcão Touch"};
    return tela == TTelaVendaBalcao::PDV ? pdv : tela == TTelaVendaBalcao::BalcaoTouch ? touch : balcao;
}

// The workstation keys of each screen's settings (nullptr: the screen has none, the field is false).
struct ChaveLogica {
    // A pointer to member lets one table name the field each setting fills;
    // CarregaParametrosConfig applies it to its own object.
    bool T::*campo;
    const char* balcao;
    const char* pdv;
    const char* touch;
    bool negada;  // the field is the key's opposite
};
const ChaveLogica kChavesLogicas[] = {
    {&T::bExigeSenhaCancelamentoItem, "CKEXIGIRSENHACANCELAMENTOITENSBALCAO", "CKEXIGIRSENHACANCELAMENTOITENSPDV",
     "CKEXIGIRSENHACANCELAMENTOITENSBALCAO", false},
    {&T::bExigeJustificativaCancelamentoItem, nullptr, nullptr, "CKEXIGEJUSTIFICATIVACANCITEMBALCAO", false},
    {&T::bAlteraValorUnitarioItem, "CKALTERARVALORUNITARIOBALCAO", "CKALTERARVALORUNITARIOPDV",
     "CKALTERARVALORUNITARIOBALCAO", false},
    {&T::bAlteraQuantidade, nullptr, "CKALTERARQTDPDV", nullptr, false},
    {&T::bPermiteDescontoItem, "ckPermiteDescontoitemBalcao", "CKPERMITEDESCONTOITEMPDV", nullptr, false},
    {&T::bSolicitaCliente, "CKSOLICITARCLIENTEVENDABALCAO", "CKSOLICITARCLIENTEVENDAPDV",
     "CKSOLICITARCLIENTEVENDABALCAO", false},
    {&T::bUtilizaSelecaoPrecos, "ckUtilizar_selecao_precos", "ckUtilizar_selecao_precos", "ckUtilizar_selecao_precos",
     false},
    {&T::bFracionadoMaiorValor, "CKFACIONADOMAIORVALORBALCAO", nullptr, nullptr, false},
    {&T::bExigeSenhaCancelamentoVenda, "CKEXIGIRSENHACANCELAMENTOVENDABALCAO", "CKEXIGIRSENHACANCELAMENTOVENDAPDV",
     "CKEXIGIRSENHACANCELAMENTOVENDABALCAO", false},
    {&T::bUtilizaGaveta, "CKUTILIZAGAVETA", "CKUTILIZAGAVETA", "CKUTILIZAGAVETA", false},
    {&T::bUtilizaBalanca, "CKUTILIZABALANCA", "CKUTILIZABALANCA", "CKUTILIZABALANCA", false},
    {&T::bExigeVendedor, "CKEXIGEVENDEDORBALCAO", "CKEXIGEVENDEDORPDV", "CKEXIGEVENDEDORBALCAO", false},
    {&T::bPermiteAlterarQuantidadeBalanca, nullptr, "CKPERMITEALTERARQUANTIDADEBALANCAPDV", nullptr, false},
    {&T::b_imprimir_cozinha, "CKNAOIMPRIMIRCOZINHABALCAO", nullptr, "CKNAOIMPRIMIRCOZINHABALCAO", true},
    {&T::bModoTouch, nullptr, nullptr, "CKBALCAOMODOTOUCH", false},
    {&T::bExibeCodigoProduto, nullptr, nullptr, "CKEXIBECODPRODUTOBALCAOTOUCH", false},
    {&T::bOcultaTecladoObservacao, nullptr, nullptr, "CKOCULTAOBSTECLADOBALCAOTOUCH", false},
};

}  // namespace

// Inserts a line while its sale is still being entered and returns the line number. With nro_item
// 0 or less the number is taken during the insert; a positive one was reserved by the caller and
// is used as given. Both ways the sale's status is tested inside the insert itself, so no closing
// can slip in between a check and the write.
int GravaItemVenda(TConexao& conexao, int id_empresa, int id_venda, int nro_item, const ValoresColunas& colunas) {
    // The order matters: kCondicaoItemVenda reads the company as $1 and the sale as $2, by their
    // position here.
    const ValoresColunas grupo{{"emp_001", id_empresa}, {"ven_001", id_venda}};
    if (nro_item <= 0)
        return ConfereEscritaVenda(
            int(InsereComProximoId(conexao, "vendaitem", "ite_001", grupo, colunas, kCondicaoItemVenda)));
    ValoresColunas todas = grupo;
    todas.emplace_back("ite_001", nro_item);
    todas.insert(todas.end(), colunas.begin(), colunas.end());
    std::string nomes, valores;
    VariantArray parametros;
    // Names, placeholders and values grow in the same pass, so they stay aligned: the first two
    // columns give "emp_001, ven_001" and ":emp_001, :ven_001".
    for (const auto& [coluna, valor] : todas) {
        nomes += (nomes.empty() ? "" : ", ") + coluna;
        valores += (valores.empty() ? ":" : ", :") + coluna;
        parametros.push_back(valor);
    }
    // The where clause uses parameter names of its own, so company and sale are passed a second
    // time, after the column values.
    parametros.push_back(id_empresa);
    parametros.push_back(id_venda);
    ConfereEscritaVenda(ExecutaSQLParametros(
        "insert into vendaitem (" + nomes + ") select " + valores +
            " where exists (select 1 from venda v where v.emp_001 = :emp_venda and v.ven_001 = :id_venda and " +
            kVendaEmDigitacao + ")",
        parametros, conexao));
    return nro_item;
}

// Recomputes the sale's total from its active lines and stores it in one statement. Returns the
// sum of the lines and puts the stored total in total_venda: lines of 30.00 and 12.50 with a
// surcharge of 4.00 and a discount of 2.00 return 42.50 and store 44.50. A null cliente leaves the
// customer columns as they are.
double PostaVendaBalcao(TConexao& conexao, int id_empresa, int id_venda, const ClienteVenda* cliente,
                        double& total_venda) {
    VariantArray parametros{id_empresa, id_venda};
    std::string colunas;
    if (cliente) {
        colunas = "cli_001 = :cli_001, cpf_cliente = :cpf_cliente, nome_cliente = :nome_cliente, ";
        // Empty texts are stored as null, so that AbreVenda's coalesce falls back to the name in
        // the customer's record.
        auto texto = [](const std::string& s) { return s.empty() ? Variant(Null) : Variant(s); };
        parametros.insert(parametros.end(),
                          {cliente->id_cliente, texto(cliente->cpf_cliente), texto(cliente->nome_cliente)});
    }
    // Values follow the order of the placeholders: here the sale comes before the company, the
    // reverse of the pair at the start of the list.
    parametros.push_back(id_venda);
    parametros.push_back(id_empresa);
    TQuery q(conexao);
    // The update returns a row only if it changed the sale, so the query's result serves as the
    // row count to check. This has to pass before the returned fields are read.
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

// Cancels one line or, with grupo above 0, every active line of that fractional item. The rows
// stay with status 2, the user and the justification, so a cancelled line still counts when the
// highest line number is looked up.
void CancelaItemVenda(int id_empresa, int id_venda, int nro_item, int grupo, int id_usuario,
                      const std::string& justificativa, const std::string* observacao) {
    // Checked first, so a sale that is no longer being entered gets its own refusal rather than
    // the message about changed lines below.
    ConfereSituacaoVenda(ConexaoPadrao(), id_empresa, id_venda, kVendaEmDigitacao);
    const Variant obs = Trim(justificativa).empty() ? Variant(Null) : Variant(justificativa);
    VariantArray p{id_usuario, obs};
    std::string colunas = " update vendaitem set sit_001=2, id_usuario_cancelamento=:id_usuario,"
                          " justificativa_cancelamento=:justificativa";
    // A null pointer leaves the line's observation alone, while an empty text overwrites it. The
    // value is added here because its placeholder stands between the justification and the keys.
    if (observacao) {
        colunas += ", ite_006=:obs";
        p.push_back(*observacao);
    }
    p.insert(p.end(), {id_empresa, id_venda, grupo > 0 ? grupo : nro_item});
    // Lines already cancelled do not match, so zero rows means the line changed since the screen
    // loaded it, and the caller gets an exception instead of a silent success.
    if (ExecutaSQLParametros(colunas + " where emp_001=:emp and ven_001=:id_venda and " +
                                 (grupo > 0 ? "item_fracionado" : "ite_001") +
                                 "=:nro_item and sit_001 not in (0, 1, 2, 3)",
                             p) == 0)
        throw EVendaRecusada(false, kMsgItensAlterados);
}

// ---------------------------------------------------------------- creation

TVendaBalcaoBase::TVendaBalcaoBase(QWidget* owner, TTelaVendaBalcao tela)
    : QDialog(owner),
      cdsGrade({{"nro_item", TFieldType::Integer},
                {"ordem_item", TFieldType::String},
                {"descricao_item", TFieldType::String},
                {"qtdevenda", TFieldType::Float},
                {"vlrvenda", TFieldType::Float},
                {"valor_total", TFieldType::Float},
                {"desconto", TFieldType::Float},
                {"item_fracionado", TFieldType::Integer},
                {"detalhe", TFieldType::Boolean}}),
      tela_(tela) {
    // Run on every code typed and after every line: planned once per connection.
    for (TQuery* q : {&qrBuscaItem, &qrVendaItem, &qrVendaItemOpcional}) q->Preparada = true;
}

TVendaBalcaoBase::~TVendaBalcaoBase() = default;

// The keyboard and touch counters share "B", so a sale left open in one is resumed by the other at
// the same workstation.
const char* TVendaBalcaoBase::TipoVenda() const { return tela_ == TTelaVendaBalcao::PDV ? "P" : "B"; }

bool TVendaBalcaoBase::PodeFocar(QWidget* w) { return w && w->isEnabled() && w->focusPolicy() != Qt::NoFocus; }

// Fills the screen's settings from the workstation's configuration file, except the right to
// change a unit price, which belongs to the logged-in user and comes from the database.
void TVendaBalcaoBase::CarregaParametrosConfig() {
    const std::string cfg = ArquivoConfiguracao();
    for (const ChaveLogica& c : kChavesLogicas) {
        const char* chave = tela_ == TTelaVendaBalcao::PDV           ? c.pdv
                            : tela_ == TTelaVendaBalcao::BalcaoTouch ? c.touch
                                                                      : c.balcao;
        // A screen without a key gets false, even for a negated field. For b_imprimir_cozinha an
        // absent setting reads false, and false != true gives true: the counters print to the
        // kitchen until the key is switched on. The checkout has no key for it and stays at false.
        this->*c.campo = chave && (LerLogicoXML(chave, cfg, false) != c.negada);
    }
    iTimeOutBalanca = LerInteiroXML("EDBALANCATIMEOUT", cfg, 0);
    largura_cod_barras = LerInteiroXML("EDBALANCALARGURACODIGOBARRAS", cfg, 0);
    largura_cod_barras_produto = LerInteiroXML("EDBALANCALARGURACODIGOPRODUTO", cfg, 0);
    cod_barras_digito_1 = LerInteiroXML("EDBALANCACODIGOBARRASDIGITOINICIAL", cfg, 0);
    // Cleared before the lookup, so a value from an earlier user does not survive when the query
    // finds nothing.
    bAlteraValorUnitarioItemUsuario = false;
    BuscaValorBoolean(bAlteraValorUnitarioItemUsuario, "select b_alteracao_precou_venda from usuarios where usu_001=:id",
                      {ProjetoAtual().iUsuario}, "", false);
}

// Checks the user's right to this screen, then the open cash register, and last resumes an
// unfinished sale. A user whose row gives no value counts as having no access.
void TVendaBalcaoBase::VerificaAcessoERetomaVenda() {
    bool acesso = false;
    BuscaValorBoolean(acesso,
                      std::string("select ") + PerfilDe(tela_).direito_acesso + " from usuarios where usu_001=:id",
                      {ProjetoAtual().iUsuario}, "", false);
    VerificaPermissaoAcesso(acesso);
    VerificaCaixaAberto();
    // The sale of this screen's kind left open at this workstation.
    int aberta = 0;
    // With several sales left open the one with the lowest id is taken; the others keep their
    // status and are found on a later start.
    if (BuscaValorInteiro(aberta,
                          "select ven_001 from venda where sit_001=0 and emp_001=:emp and terminal_abertura=:t"
                          " and ven_024=:tipo order by ven_001",
                          {ProjetoAtual().iEmp, NomeComputador(), std::string(TipoVenda())}, "", false))
        AbreVenda(aberta);
}

void TVendaBalcaoBase::ConfiguraBalanca() {
    // The checkout's scale defaults to 8 data bits at 9600 bauds.
    DAZaBAL1 = tela_ == TTelaVendaBalcao::PDV ? CriaBalancaVenda("8", "9600") : CriaBalancaVenda();
}

// ---------------------------------------------------------------- the sale row

bool TVendaBalcaoBase::AbreVenda(int id_venda) {
    // The checkout falls back to the document in the customer's record when the sale has none; the
    // counters show just what the sale itself holds.
    const std::string cpf = tela_ == TTelaVendaBalcao::PDV ? "coalesce(nullif(v.cpf_cliente, ''), c.cli_004)"
                                                            : "v.cpf_cliente";
    // Left joins keep a sale that has no customer or seller. The percentage is guarded against a
    // zero total: a discount of 5.00 on a total of 50.00 gives 5 / 50 / 0.01 = 10.
    const bool achou = AbreSQL(
        qrVenda,
        "select v.ven_001, v.emp_001, v.cli_001 as id_cliente, v.dat_001_1 as data_cadastro, v.ven_024 as tipo_venda,"
        " v.ven_002 as venda_orcamento, coalesce(v.ven_007, 0.00) as desconto, coalesce(v.ven_008, 0.00) as acrescimo,"
        " coalesce(v.ven_009, 0.00) as total_venda,"
        " case when coalesce(v.ven_009, 0) = 0 then 0.00 else v.ven_007 / v.ven_009 / 0.01 end as desconto_percent,"
        " v.sit_001, v.usu_001_1, fn_situacoes(v.sit_001)::varchar(100) as status_desc, v.id_caixa_abertura, " +
            cpf +
            " as cpf_cliente, v.ven_027 as observacao, v.b_taxa_entrega,"
            " coalesce(v.nome_cliente, c.cli_002) as nome_cliente, v.terminal_abertura, v.ven_029 as nro_venda,"
            " v.id_vendedor, s.usu_002 as nome_vendedor, v.id_orcamento"
            " from venda v left join clientes c on c.cli_001 = v.cli_001 and c.emp_001 = v.emp_001"
            " left join usuarios s on s.usu_001 = v.id_vendedor"
            " where v.ven_001 = :id_venda and v.emp_001 = :id_empresa",
        {id_venda, ProjetoAtual().iEmp});
    // The sale may have been deleted meanwhile; the screen is emptied so that it does not go on
    // showing the previous one.
    if (!achou) {
        FechaVenda();
        return false;
    }
    LeVenda();
    // Set before AtualizaItens, which loads lines only while a sale is held, and after LeVenda,
    // which supplies the ids it queries with. The hook and the action states come last because
    // they build on both.
    emEdicao_ = true;
    AtualizaItens();
    AposAbreVenda();
    ValidaAcoesVenda();
    return true;
}

void TVendaBalcaoBase::LeVenda() {
    auto f = [this](const char* n) { return qrVenda.FieldByName(n); };
    // Filled in a local copy and assigned at the end, so no field of the previous sale is left
    // over and an error halfway leaves venda_ as it was.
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
    v.id_vendedor = f("id_vendedor").Value();
    v.nome_vendedor = f("nome_vendedor").AsString();
    v.id_orcamento = f("id_orcamento").Value();
    // The sum of the lines is not a column of the sale row, so it takes a query of its own.
    v.total_itens = TotalItensVenda(v.ven_001);
    venda_ = v;
    MostraTotais();
}

// Stores the held sale's total and, if edited here, its customer. Returns false without a sale or
// when the write is refused; after a refusal the sale may already have left the screen.
bool TVendaBalcaoBase::PostaVenda() {
    if (!emEdicao_) return false;
    const ClienteVenda cliente{venda_.id_cliente, venda_.cpf_cliente, venda_.nome_cliente};
    // The write works on local copies, so venda_ changes only after it has succeeded.
    double total_itens = venda_.total_itens, total_venda = venda_.total_venda;
    if (!EscreveVendaAtual([&] {
            // The customer is sent only when it was changed on this screen. Otherwise a plain
            // total update would overwrite another window's change or store the document that
            // AbreVenda merely borrowed from the customer's record.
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

// Runs a write on the held sale and reports a refusal as false; other exceptions pass through to
// the caller. When the sale was closed elsewhere, FechaVenda empties venda_ before this returns,
// so a caller that still needs the id must copy it first.
bool TVendaBalcaoBase::EscreveVendaAtual(const std::function<void()>& escrita) {
    try {
        EscreveVenda(ConexaoPadrao(), venda_.emp_001, venda_.ven_001, escrita);
        return true;
    } catch (const EVendaRecusada& e) {
        // Closed or cancelled at another workstation or window: this screen no longer holds it.
        if (e.Encerrada()) FechaVenda();
        return false;
    }
}

int TVendaBalcaoBase::SituacaoVenda(int id_venda) {
    // -1 remains when the row no longer exists, which callers comparing with svEmDigitacao treat
    // like any other sale that has left entry.
    int situacao = -1;
    BuscaValorInteiro(situacao, "select sit_001 from venda where ven_001=:id and emp_001=:emp",
                      {id_venda, ProjetoAtual().iEmp}, "", false);
    return situacao;
}

// Deletes the held sale if it has no line at all, cancelled ones included. The emptiness test is
// part of the delete, so a line added by another window in the meantime prevents it.
bool TVendaBalcaoBase::ExcluiVendaVazia() {
    return EscreveVendaAtual([this] {
        if (ExecutaSQLParametros("delete from venda where ven_001=:id_venda and emp_001=:emp and sit_001=0 and not"
                                 " exists (select 1 from vendaitem i where i.emp_001 = venda.emp_001 and"
                                 " i.ven_001 = venda.ven_001)",
                                 VariantArray{venda_.ven_001, venda_.emp_001}) == 1)
            return;
        // Still being entered: a line came from another window meanwhile, and the sale stays.
        if (SituacaoVenda(venda_.ven_001) == svEmDigitacao) throw EVendaRecusada(false, kMsgItensAlterados);
        // Any other status, or a missing row, is reported as closed, which makes EscreveVendaAtual
        // take the sale off the screen.
        throw EVendaRecusada(true);
    });
}

// Empties the screen only; the sale's row is not touched. Safe to call with no sale held, as
// AbreVenda does when its query finds nothing.
void TVendaBalcaoBase::FechaVenda() {
    qrVenda.Close();
    qrVendaItem.Close();
    qrVendaItemOpcional.Close();
    // Must be false before AtualizaItens below, which then just clears the grid instead of
    // querying the lines again.
    emEdicao_ = false;
    venda_ = {};
    cliente_alterado_ = total_gravado_ = false;
    FechaProduto();
    AtualizaItens();
    AposFechaVenda();
    MostraTotais();
    ValidaAcoesVenda();
}

// Gives one more than the number of the latest counter sale by id, not the highest number used:
// after 57 comes 58, even if an older sale had 900. The first sale, or one following a null
// number, gets 1. The number stays unique because NovoRegistro calls this while it holds the lock
// of the company's sales.
int TVendaBalcaoBase::NovoNumeroVenda() {
    int numero = 1;
    if (!BuscaValorInteiro(numero,
                           "select coalesce(ven_029, 0)+1 from venda where ven_024='B' and emp_001=:emp"
                           " order by ven_001 desc limit 1",
                           {ProjetoAtual().iEmp}, "", false))
        numero = 1;
    return numero;
}

bool TVendaBalcaoBase::NovoRegistro() {
    if (emEdicao_) {
        Atencao("Venda já encontra-se aberta!");
        return false;
    }
    // 1. The seller.
    Variant id_vendedor = Null;
    // Asked before anything is written, so giving up leaves no empty sale behind. The dialog
    // signals a confirmed choice with Tag 1.
    if (bExigeVendedor) {
        TfrmVendaSelecaoVendedor vendedor(this);
        ExibeModal(vendedor, "TfrmVendaSelecaoVendedor");
        if (vendedor.Tag != 1) {
            Atencao("Para iniciar uma nova venda, é necessário informar o vendedor!");
            return false;
        }
        id_vendedor = vendedor.id_usuario;
    }
    // 2. The sale row: its id and its number under one lock of the company's sales, so two
    // workstations never take the same id or number. The checkout's number is its id, its customer
    // the company's walk-in customer.
    const Projeto& p = ProjetoAtual();
    const bool pdv = tela_ == TTelaVendaBalcao::PDV;
    int id = 0;
    {
        // The id, the number and the insert share this transaction; reading the number after a
        // commit would let two workstations get the same one. The block closes it before AbreVenda
        // reads the row back.
        TTransacao t;
        id = int(ProximoIdBloqueado(ConexaoPadrao(), "venda", "ven_001", {{"emp_001", p.iEmp}}));
        const int numero = pdv ? id : NovoNumeroVenda();
        // 0 means no walk-in customer, and the insert then stores null. Counter sales start
        // without a customer.
        const int consumidor = pdv ? ClienteConsumidor(p.iEmp) : 0;
        ExecutaSQLParametros(
            "insert into venda (ven_001, emp_001, ven_002, dat_001_1, sit_001, usu_001_1, ven_024, ven_008, ven_004,"
            " ven_023, b_taxa_entrega, id_caixa_abertura, terminal_abertura, ven_029, id_vendedor, cli_001, id_orcamento)"
            " values (:id, :emp, 0, :data, 0, :usu, :tipo, 0, localtimestamp, 'N', false, :caixa, :terminal, :numero,"
            " :vendedor, :cliente, null)",
            VariantArray{id, p.iEmp, Clock::Now(), p.iUsuario, std::string(TipoVenda()), p.iIDCaixa, NomeComputador(),
                         numero, id_vendedor, consumidor > 0 ? Variant(consumidor) : Variant(Null)});
        t.Commit();
    }
    AbreVenda(id);
    // 3.
    AposNovoRegistro();
    return true;
}

void TVendaBalcaoBase::AposNovoRegistro() { bPedirClienteItem1 = bSolicitaCliente; }

void TVendaBalcaoBase::AtualizaTotalVenda() {
    if (!emEdicao_) return;
    // InsereVendaItem raises this flag when it has stored line and total together. It spares
    // exactly one write: the next call here finds it cleared and stores the total again.
    if (total_gravado_)
        total_gravado_ = false;  // the line insert just stored it
    else
        PostaVenda();
    MostraTotais();
}

// ---------------------------------------------------------------- the lines grid

void TVendaBalcaoBase::AtualizaItens() {
    // Cleared first, so that without a sale the grid ends up empty.
    cdsGrade.EmptyDataSet();
    if (emEdicao_) {
        const bool pdv = tela_ == TTelaVendaBalcao::PDV;
        const VariantArray chave{venda_.ven_001, venda_.emp_001};
        // The checkout shows its active lines priced above 0.01 by the product's name alone, the
        // counter screens every active line with its size and, under it, its observation and options.
        const std::string nome =
            pdv ? "m.mat_003"
                : "m.mat_003 || case when i.b_venda_tamanho and i.tamanho in ('P', 'M', 'G', 'GG', 'E') then ' (' ||"
                  " coalesce(" + SqlNomeTamanho("i.tamanho", "d") + ", '') || ')' else '' end";
        AbreSQL(qrVendaItem,
                "select i.ite_001 as nro_item, i.ite_002 as qtdevenda, i.ite_003 as vlrvenda, i.acrescimo, " + nome +
                    " as descricao_item, i.ite_006 as observacao, i.data_hora_lancamento, i.sit_001 as cod_status,"
                    " fn_situacoes(i.sit_001)::varchar(100) as status, i.desconto,"
                    " i.ite_002 * i.ite_003 * i.desconto * 0.01 as valor_desconto, i.ite_005 as valor_total,"
                    " row_number() over (order by i.ite_001) as ordem_item, i.mat_001 as id_material, " +
                    SqlNomeTamanho("i.tamanho", "d") +
                    "as desc_tamanho, coalesce(i.item_fracionado, 0) as item_fracionado"
                    " from vendaitem i join materiais m on m.mat_001 = i.mat_001 and m.emp_001 = i.emp_001"
                    " left join desc_tamanho_material d on d.id_empresa = i.emp_001"
                    " where i.ven_001 = :id and i.emp_001 = :emp and i.sit_001 not in (0, 1, 2, 3)" +
                    std::string(pdv ? " and i.ite_003 > 0.01" : "") + " order by i.ite_001",
                chave);
        std::vector<std::tuple<int, std::string, double>> detalhes;
        if (!pdv) {
            // Sorted by line number, then the observation (0) before the options (1), then the
            // option's type. The merge below depends on this order.
            AbreSQL(qrVendaItemOpcional,
                    "select i.ite_001 as nro_item, 'Observações: ' || i.ite_006 as descricao, 0.00 as valor, 0 as ordem,"
                    " 0 as tipo from vendaitem i where i.ven_001 = :id and i.emp_001 = :emp and i.sit_001 = 4"
                    " and coalesce(trim(i.ite_006), '') <> ''"
                    " union all"
                    " select o.id_vendaitem, 'Opcional: ' || op.descricao, op.valor, 1, coalesce(op.tipo, 0)"
                    " from vendaitemopcional o"
                    " join opcional op on op.id_opcional = o.id_opcional and op.id_empresa = o.id_empresa"
                    " where o.id_venda = :id and o.id_empresa = :emp order by 1, 4, 5",
                    chave);
            for (qrVendaItemOpcional.First(); !qrVendaItemOpcional.Eof(); qrVendaItemOpcional.Next())
                detalhes.emplace_back(qrVendaItemOpcional.FieldByName("nro_item").AsInteger(),
                                      qrVendaItemOpcional.FieldByName("descricao").AsString(),
                                      qrVendaItemOpcional.FieldByName("valor").AsFloat());
        }
        size_t d = 0;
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
            cdsGrade.SetValue("item_fracionado", qrVendaItem.FieldByName("item_fracionado").AsInteger());
            cdsGrade.SetValue("detalhe", false);
            while (d < detalhes.size() && std::get<0>(detalhes[d]) < nro) ++d;
            for (; d < detalhes.size() && std::get<0>(detalhes[d]) == nro; ++d) {
                cdsGrade.Append();
                // A detail row carries the number of its line, so selecting it still tells which
                // line is meant; the detail flag sets it apart from the line itself.
                cdsGrade.SetValue("nro_item", nro);
                cdsGrade.SetValue("ordem_item", std::string());
                cdsGrade.SetValue("descricao_item", "      " + std::get<1>(detalhes[d]));
                cdsGrade.SetValue("valor_total", std::get<2>(detalhes[d]));
                cdsGrade.SetValue("item_fracionado", 0);
                cdsGrade.SetValue("detalhe", true);
            }
        }
    }
    cdsGrade.First();
    MostraItens();
}

void TVendaBalcaoBase::MostraItens() {
    // A screen may have no grid, and then there is nothing to refresh. Otherwise the last row,
    // normally the newest line, becomes the current one.
    if (!cxGrid1) return;
    cxGrid1->Model().Reload();
    if (cdsGrade.RecordCount() > 0) cxGrid1->SetCurrentRow(cdsGrade.RecordCount() - 1);
}

// Asks the database rather than the grid and counts cancelled lines as well: a sale whose lines
// were all cancelled is not empty, so it is cancelled and kept instead of deleted.
bool TVendaBalcaoBase::VendaTemItens() {
    int um = 0;
    return emEdicao_ && BuscaValorInteiro(um, "select 1 from vendaitem where ven_001=:id_venda and emp_001=:emp limit 1",
                                          {venda_.ven_001, venda_.emp_001}, "", false);
}

// ---------------------------------------------------------------- the product being prepared

bool TVendaBalcaoBase::AbreProduto(const std::string& filtro, const VariantArray& parametros) {
    FechaProduto();
    // The checkout finds inactive products too (and refuses them when prepared), the touch counter
    // active ones only, with the price of their default size; the keyboard counter any product.
    const bool touch = tela_ == TTelaVendaBalcao::BalcaoTouch;
    const std::string situacao = tela_ == TTelaVendaBalcao::PDV ? " and m.sit_001 in (3, 4)"
                                 : touch                        ? " and m.sit_001 = 4"
                                                                : "";
    const std::string valor_unit = touch ? SqlPrecoTamanhoPadrao("m") : "m.mat_008";
    // The filter's values follow the sale and the company, matching the placeholders in the text.
    // A filter therefore needs placeholder names of its own and has to continue the where clause
    // with " and ...".
    VariantArray p{venda_.ven_001, ProjetoAtual().iEmp};
    p.insert(p.end(), parametros.begin(), parametros.end());
    // A missing price becomes 0, which RecusaValoresItem later refuses. The touch counter starts
    // with quantity 0, the others with 1. ultimo_item counts cancelled lines too, and a company
    // without size names still finds its products through the left join.
    return AbreSQL(
        qrBuscaItem,
        "select m.mat_001 as id_material, m.mat_003 as descricao, m.mat_003 as descricao_old,"
        " m.mat_003 || ' (' || d.tamanho_p || ')' as descricao_p, m.mat_003 || ' (' || d.tamanho_m || ')' as"
        " descricao_m, m.mat_003 || ' (' || d.tamanho_g || ')' as descricao_g, m.mat_003 || ' (' ||"
        " d.tamanho_gg || ')' as descricao_gg, m.mat_003 || ' (' || d.tamanho_extra || ')' as descricao_extra,"
        " m.tamanho_padrao, m.b_venda_tamanho, m.valor_tam_p, m.valor_tam_m, m.valor_tam_g, m.valor_tam_gg,"
        " m.valor_tam_extra, u.uni_003 as unidade, coalesce(" +
            valor_unit + ", 0) as valor_unit, m.mat_008 as valor_unit_old, m.mat_004 as cod_ref, " +
            (touch ? "0.00" : "1.00") +
            " as quantidade, (select coalesce(max(i.ite_001), 0) from vendaitem i where i.ven_001 = :id_venda"
            " and i.emp_001 = m.emp_001) as ultimo_item, coalesce(m.mat_021, 0) as cod_impressora,"
            " m.b_peso_balanca, m.cat_001 as id_categoria, m.b_exige_alterar_preco_venda,"
            " coalesce(m.tara_balanca, 0.0) as tara_balanca, m.sit_001 as id_situacao, m.arquivo_img"
            " from materiais m left join unidades u on u.emp_001 = m.emp_001 and u.uni_001 = m.uni_001"
            " left join desc_tamanho_material d on d.id_empresa = m.emp_001"
            " where m.emp_001 = :emp and m.pro_balcao" +
            situacao + filtro,
        p);
}

// Copies the found row into produto_, which the later steps change (quantity, price, size) without
// touching the query. Expects qrBuscaItem to stand on a row.
void TVendaBalcaoBase::LeProduto() {
    auto f = [this](const std::string& n) { return qrBuscaItem.FieldByName(n); };
    Produto p;
    p.id_material = f("id_material").AsInteger();
    p.descricao = p.descricao_old = f("descricao").AsString();
    p.tamanho_padrao = f("tamanho_padrao").AsString();
    p.b_venda_tamanho = f("b_venda_tamanho").AsBoolean();
    p.unidade = f("unidade").AsString();
    p.valor_unit = f("valor_unit").AsFloat();
    p.valor_unit_old = f("valor_unit_old").AsFloat();
    p.cod_ref = f("cod_ref").AsString();
    p.quantidade = f("quantidade").AsFloat();
    p.ultimo_item = f("ultimo_item").AsInteger();
    p.cod_impressora = f("cod_impressora").AsInteger();
    p.b_peso_balanca = f("b_peso_balanca").AsBoolean();
    p.id_categoria = f("id_categoria").AsInteger();
    p.b_exige_alterar_preco_venda = f("b_exige_alterar_preco_venda").AsBoolean();
    p.tara_balanca = f("tara_balanca").AsFloat();
    p.id_situacao = f("id_situacao").AsInteger();
    p.arquivo_img = f("arquivo_img").AsString();
    produto_ = p;
    produtoAberto_ = true;
}

void TVendaBalcaoBase::FechaProduto() {
    qrBuscaItem.Close();
    // The state is reset before the display and the hook run, so both already see no product.
    produtoAberto_ = false;
    produto_ = {};
    MostraProduto();
    AposFechaProduto();
}

void TVendaBalcaoBase::EscolheTamanho() {
    if (produto_.b_venda_tamanho)
        EscolheTamanhoProduto(this, produto_.id_material, qrBuscaItem, produto_.tamanho_padrao, produto_.descricao,
                              produto_.valor_unit);
}

bool TVendaBalcaoBase::PesaProduto() {
    // A missing scale gives 0 and takes the same path as a failed reading: the product is dropped
    // and the code field is emptied and focused for another try.
    produto_.quantidade = DAZaBAL1 ? PesaProdutoBalanca(*DAZaBAL1, iTimeOutBalanca, produto_.tara_balanca) : 0;
    if (produto_.quantidade > 0) return true;
    FechaProduto();
    edCodProduto->clear();
    edCodProduto->setFocus();
    return false;
}

// Turns typed or scanned text into a prepared product, first starting a sale when none is held.
// After true, produto_ carries the quantity and price to sell. insercao_direta tells the caller
// that the entry already brought its quantity and can be inserted without further editing.
bool TVendaBalcaoBase::PreparaCodigo(const std::string& texto_digitado, bool& insercao_direta) {
    insercao_direta = false;
    // 1.
    const std::string texto = Trim(texto_digitado);
    if (texto.empty()) return false;
    // 2.
    if (!emEdicao_ && !NovoRegistro()) return false;
    // 3.
    std::string codigo;
    double quantidade = 0;
    if (!ValidaInsercaoProduto(texto, codigo, quantidade, insercao_direta)) {
        b_flag_busca_valida = false;
        edCodProduto->clear();
        return false;
    }
    // 4.
    b_flag_busca_valida = true;
    textoPreparado_ = texto_digitado;
    // Set only now, because ValidaInsercaoProduto clears and reloads produto_ and an earlier value
    // would be lost.
    produto_.quantidade = quantidade;
    // 5. The price: the happy hour, else the price list.
    PrecoVendaProduto(this, TipoVenda(), produto_.id_material, bUtilizaSelecaoPrecos, produto_.valor_unit);
    MostraProduto();
    return true;
}

// Selecting the whole text lets the next typed value replace the old one.
void TVendaBalcaoBase::FocaCampo(QLineEdit* campo) {
    campo->setFocus();
    campo->selectAll();
}

bool TVendaBalcaoBase::ValidaInsercaoProduto(const std::string& texto_digitado, std::string& codigo,
                                             double& quantidade, bool& insercao_direta) {
    const bool pdv = tela_ == TTelaVendaBalcao::PDV;
    insercao_direta = false;
    // 1.
    const std::string texto = Trim(texto_digitado);
    if (pdv && texto.empty()) {
        quantidade = 1;
        return false;
    }
    const LayoutEtiquetaBalanca layout{largura_cod_barras, largura_cod_barras_produto, cod_barras_digito_1};
    CodigoDigitado lido = LeCodigoDigitado(texto, layout);
    // The checkout takes a label only for a product of the company whose weight or amount the
    // label scale prints; any other such text is a code.
    if (pdv && lido.tipo == TCodigoDigitado::cdEtiqueta) {
        // Stays false when no product has the label's code; the whole text is then searched as an
        // ordinary code with quantity 1.
        bool exporta = false;
        BuscaValorBoolean(exporta,
                          "select b_exporta_peso_balanca from materiais where mat_004 = :mat_004 and emp_001 = :emp"
                          " order by mat_001 limit 1",
                          {lido.codigo, ProjetoAtual().iEmp}, "", false);
        if (!exporta) lido = CodigoDigitado{TCodigoDigitado::cdCodigo, true, texto, 1, 0};
    }
    // Read after the step above, which may have turned the label into a plain code.
    const bool etiqueta = lido.tipo == TCodigoDigitado::cdEtiqueta;
    codigo = lido.codigo;
    if (lido.tipo == TCodigoDigitado::cdQuantidade) {
        // 2. A quantity before the "*".
        quantidade = lido.quantidade;
        if (!lido.valido) {
            Atencao("Informações inválidas!");
            return false;
        }
        // At the checkout a typed quantity completes the entry; the counters leave the product
        // open for changes.
        insercao_direta = pdv;
    } else if (etiqueta) {
        // 3. The scale label: product, value (check digit not verified).
        double preco = 1;
        // Starts at 1 so that the counters, which do not divide by it, pass the test below.
        if (pdv && lido.valido)
            BuscaValorFloat(preco, "select mat_008 from materiais where mat_004 = :cobarra and emp_001 = :emp"
                                   " order by mat_001 limit 1",
                            {lido.codigo, ProjetoAtual().iEmp}, "", false);
        // The checkout divides by this price, so 0 has to be refused first. A label of 1250 cents
        // for a product at 25.00 gives 1250 / 25 / 100 = 0.5.
        if (!lido.valido || !(preco > 0)) {
            quantidade = 0;
            Atencao("Informações inválidas!");
            return false;
        }
        // The checkout's label carries the amount in cents, the counter's the weight in thousandths.
        quantidade = pdv ? lido.valor_campo / preco / 100 : lido.quantidade;
        // A counter label value of 5 arrives as 0.005 and step 7 turns it back into 5 for a
        // product sold by the piece.
        insercao_direta = true;
    } else {
        // 4.
        quantidade = 1;
    }
    // 5. The product of the company offered at the counter: the code is the text (digits, letters,
    // a bar code).
    const bool achou = !codigo.empty() && AbreProduto(" and m.mat_004 = :cod_ref order by m.mat_001", {codigo});
    // An empty code is never searched. Where several products share a code, the one with the
    // lowest id wins through the order by.
    if (!achou) {
        FechaProduto();
        Atencao("Produto não encontrado!");
        return false;
    }
    // This hook has to leave produto_ filled, since the weighing flag, quantity and unit are read
    // from it below. It may also refuse the product.
    if (!qrBuscaItemAfterOpen()) return false;
    // 6. A weighed product: the product row's quantity (the scale's reading, or what the screen
    // sets), whatever was typed or labelled; at the checkout only when the entry is not direct.
    if (produto_.b_peso_balanca && !(pdv && insercao_direta)) quantidade = produto_.quantidade;
    // 7. A label of a product sold by the unit carries a count.
    if (etiqueta && quantidade < 1 && (produto_.unidade == "UN" || produto_.unidade == "PC")) quantidade *= 1000;
    return true;
}

// ---------------------------------------------------------------- inserting a line

const char* TVendaBalcaoBase::RecusaValoresItem(double qtde, double valor_unit) {
    // Written as a negated comparison so that a NaN is refused too; plain "less than" tests would
    // let it pass. Quantities from 0.001 to 999999 are accepted.
    if (!(qtde >= 0.001) || qtde > 999999) return "Quantidade inválida!";
    // A price must be above 0 and at most 99999999, so a product without a price cannot be sold
    // until one is entered.
    if (!(valor_unit > 0) || valor_unit > 99999999) return "Valor unitário inválido!";
    return nullptr;
}

bool TVendaBalcaoBase::ValidaValoresItem(double qtde, double valor_unit) {
    const char* recusa = RecusaValoresItem(qtde, valor_unit);
    if (!recusa) return true;
    Atencao(recusa);
    // Testing the quantity again with the valid price 1 shows which value failed: 0 at 10.00 is
    // refused again and focuses the quantity, 2 at 0.00 passes and points to the price. If that
    // field cannot take the focus, the code field gets it.
    QWidget* campo = RecusaValoresItem(qtde, 1) ? static_cast<QWidget*>(edQuantidade) : edValorUnitario;
    (PodeFocar(campo) ? campo : edCodProduto)->setFocus();
    return false;
}

void TVendaBalcaoBase::AvisaEstoqueMinimo(int id_material, double qtde) {
    vantre::AvisaEsoqueMinimo(id_material, TipoVenda(), qtde, [](const std::string& chave) {
        return LerLogicoExato(chave, ArquivoConfiguracao(), false);
    });
}

bool TVendaBalcaoBase::InsereVendaItem(int id_material, int nro_item, double qtde, double valor_unit,
                                       double valor_total, const std::string& tamanho, bool venda_por_tamanho,
                                       const std::string& observacao, int cod_impressora, int id_categoria,
                                       int item_fracionado, const std::vector<int>& opcionais) {
    (void)id_categoria;
    // 1.
    if (!ValidaValoresItem(qtde, valor_unit)) return false;
    // 3. The weekday promotion of the product for the screen's kind.
    const std::string tipo = TipoVenda();
    // The caller's total stands unless a promotion is found, in which case CalculaDescontoItem
    // receives discount and total to work out.
    double desconto = 0, total = valor_total, desconto_promocao = 0;
    int tipo_promocao = 0;
    if (PromocaoDiaSemana(venda_por_tamanho, venda_por_tamanho ? tamanho : std::string(), tipo, id_material,
                          desconto_promocao, tipo_promocao))
        CalculaDescontoItem(tipo_promocao, desconto, total, desconto_promocao, qtde, valor_unit, 0);
    // 2. The line; its number is the sale's highest plus one, taken inside the insert under the
    // lock of the sale's lines unless the caller reserved it. A checkout line has no observation,
    // production printer, fraction group or print quantity.
    ValoresColunas colunas{{"mat_001", id_material},
                           {"ite_002", qtde},
                           {"ite_003", valor_unit},
                           {"ite_005", total},
                           {"ite_012", std::string("N")},
                           {"sit_001", 4},
                           {"ite_011", std::string("N")},
                           {"ite_008", std::string("N")},
                           {"tamanho", tamanho.empty() ? Variant(Null) : Variant(tamanho)},
                           {"b_venda_tamanho", venda_por_tamanho},
                           {"desconto", desconto},
                           {"data_hora_lancamento", Clock::Now()}};
    if (tela_ != TTelaVendaBalcao::PDV) {
        colunas.emplace_back("ite_006", observacao.empty() ? Variant(Null) : Variant(observacao));
        colunas.emplace_back("ite_013", cod_impressora);
        // Group 0 is stored as null, and AtualizaItens reads it back as 0.
        colunas.emplace_back("item_fracionado", item_fracionado == 0 ? Variant(Null) : Variant(item_fracionado));
        colunas.emplace_back("quantidade_impressao", qtde);
    }
    // The line and its options are written together.
    auto grava = [&] {
        // The options refer to the line by its number, which is known only after the insert unless
        // the caller reserved it.
        const int nro = GravaItemVenda(ConexaoPadrao(), venda_.emp_001, venda_.ven_001, nro_item, colunas);
        for (int opcional : opcionais)
            ExecutaSQLParametros(" insert into vendaitemopcional (id_venda, id_empresa, id_vendaitem, id_opcional) "
                                 " values (:id_venda, :id_empresa, :id_vendaietem, :id_opcional)",
                                 VariantArray{venda_.ven_001, venda_.emp_001, nro, opcional});
    };
    // Inside the caller's write (a fractional item, an import) the line joins it; otherwise the
    // line and the sale's total from its lines are one write: the total shown is the one stored,
    // and the next AtualizaTotalVenda writes it no second time.
    if (ConexaoPadrao().NivelTransacao() != 0) {
        // In this branch no total is stored, no minimum-stock warning is given and a refusal
        // passes through as an exception. The caller that opened the transaction has to take care
        // of all three.
        grava();
    } else {
        double total_itens = 0, total_venda = 0;
        if (!EscreveVendaAtual([&] {
                grava();
                // The null customer leaves an edited one pending: cliente_alterado_ stays set for
                // the next PostaVenda.
                total_itens = PostaVendaBalcao(ConexaoPadrao(), venda_.emp_001, venda_.ven_001, nullptr, total_venda);
            }))
            return false;
        // Reached only after the write has succeeded, so the totals on screen and the flag never
        // describe a line that was refused.
        venda_.total_itens = total_itens;
        venda_.total_venda = total_venda;
        total_gravado_ = true;
        // 4. What follows the insert does not undo it.
        AvisaEstoqueMinimo(id_material, qtde);
    }
    // The prepared code has been used up; the next line needs a new PreparaCodigo.
    b_flag_busca_valida = false;
    return true;
}

// ---------------------------------------------------------------- line dialogs

void TVendaBalcaoBase::acDescontoItemExecute() {
    if (!VendaComItens()) return;
    if (!bPermiteDescontoItem) {
        Atencao("Ação não permitida!");
        return;
    }
    AbreItensAcoes(2, ProjetoAtual().iUsuario, true);
}

// Looks at the lines loaded on the screen, so cancelled ones do not count, nor do checkout lines
// priced at 0.01 or less. VendaTemItens answers the wider question of whether the sale has rows.
bool TVendaBalcaoBase::VendaComItens() {
    if (!emEdicao_) return false;
    if (qrVendaItem.IsEmpty()) {
        Atencao("Esta venda não possui itens!");
        return false;
    }
    return true;
}

void TVendaBalcaoBase::AbreItensAcoes(int modo, int id_usuario, bool atualiza_total) {
    // Copied now because the status is looked up by it after the dialog returns.
    const int id = venda_.ven_001;
    const int resultado = AbreTelaModal("TfrmControleMesaItensAcoes", this, {id, id_usuario, modo, false, false, 0});
    // The dialog refused a sale closed or cancelled elsewhere, and said so: it leaves the screen.
    if (resultado != 1 && SituacaoVenda(id) != svEmDigitacao) {
        FechaVenda();
        return;
    }
    // The total goes first: if that write finds the sale closed, the screen is emptied and
    // AtualizaItens then leaves the grid empty instead of loading its lines.
    if (atualiza_total) AtualizaTotalVenda();
    AtualizaItens();
}

// ---------------------------------------------------------------- customer, park, recall, cancel

void TVendaBalcaoBase::acAbreBuscaClienteExecute() {
    if (!emEdicao_) return;
    TfrmPDVCliente dlg(this, venda_.id_cliente.IsEmpty() ? 0 : venda_.id_cliente.AsInteger(), venda_.cpf_cliente,
                       venda_.nome_cliente);
    ExibeModal(dlg, "TfrmPDVCliente");
    if (dlg.Tag == 1) {
        // Customer 0 means none and is kept as null, the form in which the sale row stores it.
        venda_.id_cliente = dlg.id_cliente == 0 ? Variant(Null) : Variant(dlg.id_cliente);
        // The fiscal document takes the digits; a formatted CPF would not fit the column.
        venda_.cpf_cliente = SomenteNumeros(dlg.cpf);
        venda_.nome_cliente = dlg.nome_cliente;
        cliente_alterado_ = true;
    }
    // Copied because a refused PostaVenda may empty venda_. The sale is stored and read again even
    // when the dialog was dismissed, which also refreshes its totals and lines.
    const int id = venda_.ven_001;
    if (PostaVenda()) AbreVenda(id);
}

// Parks the sale by moving it from status 0 to 21. If it has left status 0 meanwhile, no row
// changes and the write is refused.
bool TVendaBalcaoBase::ColocaVendaEmEspera() {
    return EscreveVendaAtual([this] {
        ConfereEscritaVenda(ExecutaSQLParametros(
            "update venda set sit_001=21 where ven_001=:ven_001 and emp_001=:emp_001 and sit_001=0",
            VariantArray{venda_.ven_001, venda_.emp_001}));
    });
}

void TVendaBalcaoBase::acMenuExecute() {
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
    if (!ColocaVendaEmEspera()) return;
    // The parked sale leaves the screen before the next one starts, since NovoRegistro refuses
    // while a sale is held. If no seller is chosen there, the screen stays without a sale.
    FechaVenda();
    NovoRegistro();
}

void TVendaBalcaoBase::acPdvExecute() {
    // A sale with lines on the screen has to be parked, closed or cancelled first; the key does
    // nothing until then.
    if (emEdicao_ && !qrVendaItem.IsEmpty()) return;
    TfrmPesquisavendabalcao1 lista(this);
    ExibeModal(lista, "TfrmPesquisavendabalcao1");
    if (lista.Tag != 1) return;
    // The list has set the chosen sale back to status 0.
    RetomaVenda(lista.IdVendaSelecionada(), false);
}

void TVendaBalcaoBase::RetomaVenda(int id_venda, bool exclui_vazia) {
    // Has to come before FechaVenda, which clears the ids the delete uses. A refused delete does
    // not stop the recall, and with exclui_vazia false the empty sale is let go with its row kept.
    if (exclui_vazia && emEdicao_ && !VendaTemItens()) ExcluiVendaVazia();
    FechaVenda();
    AbreVenda(id_venda);
    ValidaAcoesVenda();
}

// Cancels the held sale in one of two ways: a sale with lines is marked cancelled through
// CancelaVenda, an empty one is deleted. com_itens tells the caller which way was taken, even when
// the result is false. After a successful CancelaVenda the sale is still on the screen and the
// caller has to close it; the empty path closes it here.
bool TVendaBalcaoBase::CancelarVenda(bool& com_itens) {
    com_itens = false;
    if (!emEdicao_) return false;
    const Perfil& perfil = PerfilDe(tela_);
    // 1.
    const int id = venda_.ven_001;
    bool direito = false;
    BuscaValorBoolean(direito,
                      std::string("select ") + perfil.direito_cancelamento + " from usuarios where usu_001=:id",
                      {ProjetoAtual().iUsuario}, "", false);
    // Cleared at the start because FormClose reads this flag instead of the result, and an earlier
    // cancellation must not count for this sale.
    b_flag_venda_cancelada = false;
    if (VendaTemItens()) {
        // 2.
        com_itens = true;
        int usuario = ProjetoAtual().iUsuario;
        // A password is asked when the setting demands it or the user lacks the right; a user with
        // the right and without that setting goes straight on.
        if ((bExigeSenhaCancelamentoVenda || !direito) && !ConfirmacaoSenha(perfil.direito_cancelamento, usuario))
            return false;
        // Passing kVendaEmDigitacao limits the cancellation to a sale still being entered, so one
        // closed elsewhere is not cancelled from here.
        b_flag_venda_cancelada = CancelaVenda(id, usuario, perfil.justificativa_cancelamento, true, true, true,
                                              nullptr, kVendaEmDigitacao);
        // Closed or cancelled at another workstation or window: it no longer belongs here.
        if (!b_flag_venda_cancelada && SituacaoVenda(id) != svEmDigitacao) FechaVenda();
        return b_flag_venda_cancelada;
    }
    // 3.
    if (!ExcluiVendaVazia()) {
        // Still held after the refusal, so another window added a line: reloading the grid shows
        // it.
        if (emEdicao_) AtualizaItens();
        return false;
    }
    Atencao("Venda cancelada com sucesso!");
    FechaVenda();
    b_flag_venda_cancelada = true;
    return true;
}

bool TVendaBalcaoBase::EncerraNoFechamento() {
    std::unique_ptr<TfrmPDVFechamento> fechamento;
    // The closing window can abort while it is being built, before it is shown; that counts as not
    // closed. Other exceptions go on to the caller.
    try {
        fechamento = std::make_unique<TfrmPDVFechamento>(this, venda_.ven_001, false, 0.0);
    } catch (const EAbort&) {
        return false;
    }
    ExibeModal(*fechamento, "TfrmPDVFechamento");
    return fechamento->Tag == 1;
}

// Marks the sale's lines for production and prints nothing itself. InsereVendaItem writes ite_011
// and ite_008 as 'N', so new lines qualify; lines whose ite_008 has changed are not marked again.
void TVendaBalcaoBase::EnfileiraProducao(int id_venda) {
    if (b_imprimir_cozinha)
        ExecutaSQLParametros("UPDATE VENDAITEM SET ITE_011 = 'S' where VEN_001=:id and emp_001=:emp and ite_008= 'N' ",
                             VariantArray{id_venda, ProjetoAtual().iEmp});
}

void TVendaBalcaoBase::acGavetaExecute() {
    if (bUtilizaGaveta) AbrirGaveta(false);
}

// ---------------------------------------------------------------- closing the window

bool TVendaBalcaoBase::FormClose() {
    // The result tells reject and closeEvent whether the window may close; without a sale it
    // always may.
    if (!emEdicao_) return true;
    // An empty sale is removed without asking. If another window has added a line, the window
    // stays open with the reloaded grid.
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
    bool com_itens = false;
    // The result is taken from b_flag_venda_cancelada and emEdicao_ below: cancelled lets the
    // window close, a refused password keeps it open, and a sale that has left the screen also
    // lets it close.
    CancelarVenda(com_itens);
    // Not cancelled: the window stays with its sale, unless that sale left the screen (closed or
    // cancelled at another workstation or window).
    if (b_flag_venda_cancelada && emEdicao_) FechaVenda();
    return b_flag_venda_cancelada || !emEdicao_;
}

// Handles Esc and calls to reject. Qt's QDialog::closeEvent calls reject on a visible dialog, so
// fechando_ keeps the user from being asked twice about the same sale.
void TVendaBalcaoBase::reject() {
    if (!fechando_) {
        // Starts false, so an error caught by RunGuarded inside FormClose leaves the window open
        // with its sale.
        bool pode = false;
        RunGuarded([this, &pode] { pode = FormClose(); });
        if (!pode) return;
        fechando_ = true;
    }
    QDialog::reject();
}

void TVendaBalcaoBase::closeEvent(QCloseEvent* event) {
    if (!fechando_) {
        bool pode = false;
        RunGuarded([this, &pode] { pode = FormClose(); });
        if (!pode) {
            // Without this the window would close although FormClose said no.
            event->ignore();
            return;
        }
        // Set before the base call below, which leads back into reject.
        fechando_ = true;
    }
    QDialog::closeEvent(event);
}

}  // namespace vantre
