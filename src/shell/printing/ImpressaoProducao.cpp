/*
 * Finds order lines waiting for the production printers, prints them as tickets per sale and role,
 * and marks them as printed. A timer tick or ExecutaImpressaoProducao only leaves a request under
 * a mutex; a worker thread with its own connection and printer object takes it, checks what waits
 * and runs one transaction per ticket. Message boxes and mobile pre-bills go back to the screen's
 * thread. The timer is stopped when a request is made and started again after the run, so ticks do
 * not pile up behind a slow printer.
 */
#include "shell/printing/ImpressaoProducao.h"

#include <QCoreApplication>
#include <QThread>
#include <QTimer>
#include <libpq-fe.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <map>
#include <utility>

#include "base/Clock.h"
#include "base/Dialogs.h"
#include "base/Exception.h"
#include "base/Format.h"
#include "base/SettingsStore.h"
#include "base/Text.h"
#include "devices/DAZaPosPrinter.h"
#include "devices/DAZaPosPrinterConfig.h"
#include "shell/db/Funcao_DB.h"
#include "shell/db/Query.h"
#include "shell/db/Transacao.h"
#include "shell/db/uProjeto.h"
#include "shell/printing/ImpressoraPOS.h"
#include "shell/printing/PortaImpressora.h"
#include "shell/printing/RelatorioProducao.h"
#include "ui/EventBoundary.h"

namespace vantre {

namespace {

// A function-local static is built on first use, so installing a hook does not depend on the
// initialisation order of other files.
std::function<void()>& HookProducao() {
    static std::function<void()> executa;
    return executa;
}

// Receives the `ven_001` of one sale. While it is empty no pre-bill is printed and the flags in
// `venda` stay set.
std::function<void(int)>& HookPrefechamento() {
    static std::function<void(int)> imprime;
    return imprime;
}

std::string Motivo(const std::exception& e) {
    if (const auto* x = dynamic_cast<const Exception*>(&e)) return x->Message();
    return e.what();
}

// Runs `f` on the screen's thread and waits for it (at once when called there, or when there is
// no application).
void NaTela(const std::function<void()>& f) {
    // The direct call matters: a blocking queued call from the screen's thread to itself would
    // wait forever.
    QCoreApplication* app = QCoreApplication::instance();
    if (!app || QThread::currentThread() == app->thread()) {
        f();
        return;
    }
    // The caller sleeps until `f` has run, so lambdas passed here may capture its locals by
    // reference. It also means the screen's thread must keep processing events while the worker
    // runs.
    QMetaObject::invokeMethod(app, f, Qt::BlockingQueuedConnection);
}

void Aviso(const std::string& texto, DialogIcon icone) {
    NaTela([&] { MessageBox(texto, "Atenção", icone); });
}

std::string TextoSql(const TQuery& q, const char* campo) {
    const TFieldRef f = q.FieldByName(campo);
    return f.IsNull() ? std::string() : f.AsString();
}

// Null becomes 0, so callers treat 0 as "none", as LeTicketProducao does with the customer and the
// fraction group.
int InteiroSql(const TQuery& q, const char* campo) {
    const TFieldRef f = q.FieldByName(campo);
    return f.IsNull() ? 0 : f.AsInteger();
}

// The role's printer could not be set up: its message is shown once the claim is given back.
struct EPreparaImpressora {
    // Complete text for the user. The struct does not derive from std::exception, so the general
    // handler in ImprimeTicket would not catch it and it needs its own.
    std::string texto;
};

// A missing row and a null both give an empty string, so a comparison with "1" is simply false for
// them.
std::string Valor(const PgResult& r, int linha, int coluna) {
    if (PQntuples(r.get()) <= linha || PQgetisnull(r.get(), linha, coluna)) return {};
    return PQgetvalue(r.get(), linha, coluna);
}

// Gives one row per sale and role: sale 10 with two waiting lines of role 2 and one of role 3
// gives (10, 2) and (10, 3). It is stricter than AguardandoProducao, which does not look at the
// sale's own columns, so a run may be started and find nothing to print.
const char* const kPendentes =
    "select distinct v.ven_001, v.ven_024, ite.ite_013 from venda v"
    " join vendaitem ite on ite.emp_001 = v.emp_001 and ite.ven_001 = v.ven_001"
    " where v.emp_001 = :emp and v.ven_024 in ('M', 'D', 'B', 'C') and v.ven_023 = 'N' and ite.sit_001 = 4"
    " and ite.ite_013 between 1 and 5 and ite.ite_008 = 'N' and ite.ite_011 = 'S'"
    " order by v.ven_001, ite.ite_013";

// Builds a PostgreSQL array literal for the `cast(... as int[])` parameters: 2 and 3 give "{2,3}".
// An empty vector gives "{}", which matches no row.
std::string ListaSql(const std::vector<int>& v) {
    std::string s = "{";
    for (size_t i = 0; i < v.size(); ++i) s += (i ? "," : "") + std::to_string(v[i]);
    return s + "}";
}

}  // namespace

void DefineImpressaoProducao(std::function<void()> executa) { HookProducao() = std::move(executa); }

// True means that a hook was installed and called, not that something was printed. The hook of
// TImpressaoProducaoAutomatica just leaves a request for its thread and returns.
bool ExecutaImpressaoProducao() {
    if (!HookProducao()) return false;
    HookProducao()();
    return true;
}

void DefinePrefechamentoMobile(std::function<void(int)> imprime) { HookPrefechamento() = std::move(imprime); }

// ---------------------------------------------------------------- settings

ConfigProducao ConfigProducao::Le(const std::string& arq) {
    // Read again at the start of each run, so a changed setting applies from the next run without
    // a restart.
    ConfigProducao c;
    c.imprime_destaque = LerLogicoXML("CKIMPRIMEDESTAQUE", arq, false);
    c.ingredientes_mesa = LerLogicoXML("CKIMPRIMIRINGREDIENTESCOZINHAMESA", arq, false);
    c.ingredientes_delivery = LerLogicoXML("CKIMPRIMIRINGREDIENTESCOZINHADELIVERY", arq, false);
    c.ingredientes_comanda = LerLogicoXML("CKIMPRIMIRINGREDIENTESCOZINHACOMANDA", arq, false);
    c.modo_balcao = LerOpcaoXML("CXMODOIMPBALCAO", arq, 0);
    c.modo_cozinha = LerOpcaoXML("CXMODOIMPCOZINHA", arq, 0);
    c.modo_bar = LerOpcaoXML("CXMODOIMPBAR", arq, 0);
    c.replica = LerLogicoXML("CKREPLICAIMPRESSAOCOZINHA", arq, false);
    c.endereco_cliente = LerLogicoXML("ckImprimirDadosEndClienteCozinhaDelivery", arq, false);
    // A stored 0 or negative number still gives one copy; otherwise the text loop would send
    // nothing and the lines would be marked as printed.
    c.vias = std::max(1, LerInteiroXML("edQtdeViasProducao", arq, 1));
    c.expandido = LerLogicoXML("ckImpressaoProducaoExpandido", arq, false);
    return c;
}

// Takes the sale's `ven_024`. Type 'B', which the pending query also selects, falls through to
// false.
bool ConfigProducao::Ingredientes(const std::string& tipo) const {
    if (tipo == "M") return ingredientes_mesa;
    if (tipo == "D") return ingredientes_delivery;
    if (tipo == "C") return ingredientes_comanda;
    return false;
}

// True chooses the receipt text, false the report. Roles 1 to 3 follow their setting, where just
// the value 1 means text: role 2 with `modo_cozinha` 0 goes to the report. Roles 4 and 5 have no
// setting and use text.
bool ConfigProducao::TextoMarcado(int papel) const {
    switch (papel) {
        case 1: return modo_balcao == 1;
        case 2: return modo_cozinha == 1;
        case 3: return modo_bar == 1;
        default: return true;
    }
}

// The name is part of stored settings: role 2 takes nomes[1], "COZINHA", which leads to the key
// "CAMIMPCOZINHA" and to that role's printer settings file. Changing a string here cuts the role
// off from its saved settings. Outside 1 to 5 the result is empty.
std::string NomePapelProducao(int papel) {
    static const char* const nomes[] = {"BALCAO", "COZINHA", "BAR", "SALAO", "AMBIENTE"};
    return papel >= 1 && papel <= 5 ? nomes[papel - 1] : "";
}

// ---------------------------------------------------------------- reading

EsperaProducao AguardandoProducao(TConexao& conexao, int id_empresa) {
    // Both halves are answered by partial indexes that hold only what waits.
    const PgResult r = conexao.ExecutaPreparado(
        "select exists (select 1 from vendaitem where emp_001 = $1 and ite_011 = 'S' and ite_008 = 'N'"
        " and sit_001 = 4 and ite_013 between 1 and 5)::int,"
        " exists (select 1 from venda where emp_001 = $1 and imprimir_prefechamento_mobile and sit_001 = 21)::int",
        {std::to_string(id_empresa)});
    // The casts to int in the query make each half arrive as "1" or "0", which is what is compared
    // here.
    EsperaProducao e;
    e.linhas = Valor(r, 0, 0) == "1";
    e.prefechamentos = Valor(r, 0, 1) == "1";
    return e;
}

// Fills the ticket with a chain of queries on one reused TQuery: header, lines, ingredients,
// options, customer. The result has no lines when the sale does not exist or nothing of `papeis`
// waits; the caller must check that before printing.
TicketProducao LeTicketProducao(TConexao& conexao, int emp, int id_venda, const std::vector<int>& papeis,
                                bool ingredientes) {
    TicketProducao t;
    TQuery q(conexao);
    q.SQL.SetText(
        "select v.ven_024, v.ven_029, v.ven_026, v.ven_027, v.cli_001, v.b_taxa_entrega, m.mes_002,"
        " to_char(v.data_agendamento, 'DD/MM/YYYY') || coalesce(to_char(v.hora_agendamento, ' HH24:MI'), '')"
        " as agendamento from venda v left join mesa m on m.emp_001 = v.emp_001 and m.mes_001 = v.ven_025"
        " where v.emp_001 = :emp and v.ven_001 = :ven");
    q.ParamByName("emp") = emp;
    q.ParamByName("ven") = id_venda;
    q.Open();
    if (q.Eof()) return t;
    t.tipo_venda = TextoSql(q, "ven_024");
    if (t.tipo_venda == "M") t.mesa_delivery = TextoSql(q, "mes_002");
    else if (t.tipo_venda == "D") t.mesa_delivery = "DELIVERY";
    else if (t.tipo_venda == "C") t.mesa_delivery = "COMANDA " + TextoSql(q, "ven_026");
    else t.mesa_delivery = "VENDA";
    t.nro_venda = InteiroSql(q, "ven_029");
    t.nome_mesa = TextoSql(q, "ven_027");
    // A null flag counts as no delivery fee.
    t.b_taxa_entrega = !q.FieldByName("b_taxa_entrega").IsNull() && q.FieldByName("b_taxa_entrega").AsBoolean();
    t.agendamento = TextoSql(q, "agendamento");
    // Kept now because the query object is about to be reused for the lines, and the customer is
    // read last.
    const int cliente = InteiroSql(q, "cli_001");

    // The company's size names are optional: a line keeps its name when they are missing.
    q.SQL.SetText(
        "select i.ite_001, i.ite_013, i.mat_001, coalesce(i.item_fracionado, 0) as grupo,"
        " i.quantidade_impressao, i.quantidade_impressao::text as qtde_texto, coalesce(i.ite_006, '') as ite_006, u.usu_002, i.gar_001,"
        " coalesce(m.mat_003, '') || case when i.b_venda_tamanho then ' (' || coalesce(case i.tamanho"
        " when 'P' then d.tamanho_p when 'M' then d.tamanho_m when 'G' then d.tamanho_g"
        " when 'GG' then d.tamanho_gg when 'E' then d.tamanho_extra end, '') || ')' else '' end as produto"
        " from vendaitem i left join materiais m on m.emp_001 = i.emp_001 and m.mat_001 = i.mat_001"
        " left join desc_tamanho_material d on d.id_empresa = i.emp_001"
        " left join usuarios u on u.usu_001 = i.gar_001"
        " where i.emp_001 = :emp and i.ven_001 = :ven and i.ite_008 = 'N' and i.sit_001 = 4"
        " and i.ite_013 = any (cast(:papeis as int[])) order by i.ite_001");
    q.ParamByName("emp") = emp;
    q.ParamByName("ven") = id_venda;
    q.ParamByName("papeis") = ListaSql(papeis);
    q.Open();
    // Distinct products in order of first appearance, so the ingredient query asks for a product
    // once even if several lines sell it.
    std::vector<int> produtos;
    std::map<int, std::vector<int>> linhasDoProduto;  // product -> positions in t.itens
    std::map<int, size_t> posicao;                    // line -> position
    for (q.First(); !q.Eof(); q.Next()) {
        ItemTicketProducao it;
        it.item = InteiroSql(q, "ite_001");
        it.ite_013 = InteiroSql(q, "ite_013");
        it.produto = TextoSql(q, "produto");
        it.item_fracionado = InteiroSql(q, "grupo");
        it.quantidade_impressao = q.FieldByName("quantidade_impressao").AsFloat();
        // The quantity is kept twice: as a number for the ticket and as the database's own text.
        // ImprimeTicket subtracts the text form, so no floating-point rounding can leave a tiny
        // remainder waiting.
        it.quantidade_texto = TextoSql(q, "qtde_texto");
        const std::string obs = TextoSql(q, "ite_006");
        if (!obs.empty()) it.observacoes.push_back("OBS.: " + obs);
        // The waiter comes from the first line alone. If that line has none, the ticket shows
        // none, even when later lines do.
        if (t.itens.empty() && !q.FieldByName("gar_001").IsNull())
            t.garcom = "GARÇOM: " + TextoSql(q, "usu_002");
        const int mat = InteiroSql(q, "mat_001");
        if (!linhasDoProduto.count(mat)) produtos.push_back(mat);
        // The position is taken before the push_back below, so the current size is the index this
        // line is about to get.
        linhasDoProduto[mat].push_back(int(t.itens.size()));
        posicao[it.item] = t.itens.size();
        t.itens.push_back(std::move(it));
    }
    // Without lines there is no ticket, so the remaining queries are spared.
    if (t.itens.empty()) return t;

    if (ingredientes) {
        q.SQL.SetText(
            "select mc.id_material, c.descricao, mc.quantidade, coalesce(u.uni_003, '') as uni_003"
            " from materiais_composicao mc"
            " join composicao c on c.id_empresa = mc.id_empresa and c.id_composicao = mc.id_composicao"
            " left join unidades u on u.emp_001 = c.id_empresa and u.uni_001 = c.id_unidade"
            " where mc.id_empresa = :emp and mc.id_material = any (cast(:produtos as int[]))"
            " order by mc.id_material, mc.id_composicao");
        q.ParamByName("emp") = emp;
        q.ParamByName("produtos") = ListaSql(produtos);
        q.Open();
        for (q.First(); !q.Eof(); q.Next()) {
            const IngredienteTicketProducao ing{TextoSql(q, "descricao"), q.FieldByName("quantidade").AsFloat(),
                                                TextoSql(q, "uni_003")};
            // An ingredient goes under every line of its product: if product 7 is at positions 0
            // and 2, both get it. The quantity is the recipe's, not multiplied by the quantity of
            // the line.
            for (int p : linhasDoProduto[InteiroSql(q, "id_material")]) t.itens[size_t(p)].ingredientes.push_back(ing);
        }
    }

    // Options: under their own line; those of a fraction group under the group's last line.
    q.SQL.SetText(
        "select vo.id_vendaitem, coalesce(i.item_fracionado, 0) as grupo, vo.qtde, o.descricao,"
        " (select max(g.ite_001) from vendaitem g where g.emp_001 = i.emp_001 and g.ven_001 = i.ven_001"
        "   and g.item_fracionado = i.item_fracionado and g.sit_001 = 4) as ultima"
        " from vendaitemopcional vo"
        " join vendaitem i on i.emp_001 = vo.id_empresa and i.ven_001 = vo.id_venda and i.ite_001 = vo.id_vendaitem"
        " join opcional o on o.id_empresa = vo.id_empresa and o.id_opcional = vo.id_opcional"
        " where vo.id_empresa = :emp and vo.id_venda = :ven order by vo.id_vendaitem, o.descricao");
    q.ParamByName("emp") = emp;
    q.ParamByName("ven") = id_venda;
    q.Open();
    for (q.First(); !q.Eof(); q.Next()) {
        const bool fracao = InteiroSql(q, "grupo") > 0;
        const int linha = fracao ? InteiroSql(q, "ultima") : InteiroSql(q, "id_vendaitem");
        const auto p = posicao.find(linha);
        // The option query covers the whole sale, including lines already printed or of roles not
        // asked for. Those have no position on this ticket and are passed over.
        if (p == posicao.end()) continue;
        const std::string desc = TextoSql(q, "descricao");
        // An ordinary option shows its quantity, such as "OPC.: 2 - " before the description;
        // within a fraction group the quantity is left out.
        t.itens[p->second].observacoes.push_back(
            fracao ? "OPC.: " + desc : "OPC.: " + FormatFloat("0.####", q.FieldByName("qtde").AsFloat()) + " - " + desc);
    }

    // 0 stands for a sale without a customer. If the customer's row is not found, `tem_cliente` is
    // not set and the address fields stay untouched.
    if (cliente != 0) {
        q.SQL.SetText("select cli_002, cep_003, cep_004 from clientes where cli_001 = :cli and emp_001 = :emp");
        q.ParamByName("cli") = cliente;
        q.ParamByName("emp") = emp;
        q.Open();
        if (!q.Eof()) {
            t.tem_cliente = true;
            t.cliente_nome = TextoSql(q, "cli_002");
            t.cliente_bairro = TextoSql(q, "cep_003");
            t.cliente_endereco = TextoSql(q, "cep_004");
        }
    }
    return t;
}

// ---------------------------------------------------------------- the run

TImpressaoProducao::TImpressaoProducao(TConexao& conexao, TDAZaPosPrinter& impressora)
    : conexao_(conexao), impressora_(impressora) {}

// Collects the pending sale and role pairs first, then prints them one by one. The query's scope
// ends before ImprimeTicket opens its transactions on the same connection.
void TImpressaoProducao::ImprimePedidoProducao(int emp) {
    impressos_ = 0;
    const ConfigProducao cfg = ConfigProducao::Le(ArquivoConfiguracao());
    std::vector<PendenteProducao> pendentes;
    {
        TQuery q(conexao_);
        q.SQL.SetText(kPendentes);
        q.ParamByName("emp") = emp;
        q.Open();
        for (q.First(); !q.Eof(); q.Next())
            pendentes.push_back({InteiroSql(q, "ven_001"), InteiroSql(q, "ite_013"), TextoSql(q, "ven_024")});
    }
    // With replication every ticket of a sale holds the lines of all its waiting roles.
    std::map<int, std::vector<int>> papeisDaVenda;
    // With sale 10 waiting for roles 2 and 3 the list is {2, 3}, and under replication both
    // tickets show the lines of both roles. Without it a ticket asks for its own role alone.
    for (const PendenteProducao& p : pendentes) papeisDaVenda[p.id_venda].push_back(p.papel);
    for (const PendenteProducao& p : pendentes) {
        const std::vector<int> papeis = cfg.replica ? papeisDaVenda[p.id_venda] : std::vector<int>{p.papel};
        // A ticket that fails has already reported its error and returns false, so the loop goes
        // on to the next one.
        if (ImprimeTicket(emp, p, papeis, cfg)) ++impressos_;
    }
}

// Order is lock, read, print, mark, commit. Marking comes after printing so that a printer error
// leaves the lines waiting for a later run. Returns true only when the ticket was printed and its
// lines were committed as handled.
bool TImpressaoProducao::ImprimeTicket(int emp, const PendenteProducao& p, const std::vector<int>& papeis,
                                       const ConfigProducao& cfg) {
    const std::string nome = NomePapelProducao(p.papel);
    const std::string arqCfg = ArquivoConfiguracao();
    const std::string nomeImpressora = LerTextoXML("CAMIMP" + nome, arqCfg, "");
    try {
        // Declared inside the try, so it is destroyed before the handlers below open a message box
        // and wait for the user.
        TTransacao t(conexao_);
        // Another workstation printing this sale and role right now: its ticket is enough.
        const PgResult trava = conexao_.ExecutaPreparado(
            "select pg_try_advisory_xact_lock(hashtext('vendaitem.producao.' || $1 || '.' || $2), $3::int)::int",
            {std::to_string(emp), std::to_string(p.papel), std::to_string(p.id_venda)});
        // The lock attempt does not wait: it answers 0 at once if another session holds the key.
        // The key combines a hash of company and role with the sale's number, and PostgreSQL
        // releases it when the transaction ends.
        if (Valor(trava, 0, 0) != "1") return false;

        // Must come after the lock: reading earlier could pick up lines that another workstation
        // is printing and has not marked yet.
        const TicketProducao ticket = LeTicketProducao(conexao_, emp, p.id_venda, papeis, cfg.Ingredientes(p.tipo));
        // Printed meanwhile by another workstation, or cancelled: nothing of this role to print
        // (with replication the other roles' lines alone make no ticket of this role).
        if (std::none_of(ticket.itens.begin(), ticket.itens.end(),
                         [&](const ItemTicketProducao& it) { return it.ite_013 == p.papel; }))
            return false;

        const std::string emissao = FormatDateTime("dd/mm/yyyy hh:nn", Clock::Now());
        if (cfg.TextoMarcado(p.papel)) {
            ImprimeTexto(ticket, nome, emissao, cfg);
        } else {
            ImprimeRelatorioProducao(ticket, nomeImpressora, emissao, cfg.vias);
        }

        // Only this role's lines of the ticket, by what the ticket showed: a line grown meanwhile
        // keeps its new quantity waiting, a line launched meanwhile is not on the ticket at all.
        for (const ItemTicketProducao& it : ticket.itens) {
            // Under replication the ticket also shows other roles' lines. They must stay waiting
            // for their own ticket.
            if (it.ite_013 != p.papel) continue;
            // Subtracts what the ticket showed. If it showed 2 and the line has since grown to 5,
            // 3 remain and the line keeps `ite_008` 'N' and `ite_011` 'S'; if it is still 2,
            // nothing remains and they become 'S' and 'N'. The conditions see the quantity from
            // before the update, as SQL evaluates all assignments on the old row.
            conexao_.ExecutaPreparado(
                "update vendaitem set quantidade_impressao = greatest(quantidade_impressao - $5::numeric, 0),"
                " ite_008 = case when quantidade_impressao - $5::numeric <= 0 then 'S' else 'N' end,"
                " ite_011 = case when quantidade_impressao - $5::numeric <= 0 then 'N' else 'S' end"
                " where emp_001 = $1 and ven_001 = $2 and ite_001 = $3 and ite_013 = $4 and ite_008 = 'N'",
                {std::to_string(emp), std::to_string(p.id_venda), std::to_string(it.item), std::to_string(p.papel),
                 it.quantidade_texto.empty() ? std::string("0") : it.quantidade_texto});
        }
        t.Commit();
        return true;
    } catch (const EPreparaImpressora& e) {
        // Nothing printed and nothing marked: the lines are tried again at the next tick.
        Aviso(e.texto, DialogIcon::Error);
        return false;
    } catch (const std::exception& e) {
        // Also reached by database errors, such as a failed lock query or update, not just by the
        // printer.
        Aviso("Não foi possível imprimir os pedidos na impressora " + nomeImpressora + "\r\nDetalhes do erro: " +
                  Motivo(e),
              DialogIcon::Warning);
        return false;
    }
}

// Builds the text before touching the device, so the port is held just for the printing. Set-up
// errors are turned into EPreparaImpressora, while an error from Imprimir passes on unchanged to
// the general handler of ImprimeTicket.
void TImpressaoProducao::ImprimeTexto(const TicketProducao& ticket, const std::string& papel,
                                      const std::string& emissao, const ConfigProducao& cfg) {
    OpcoesTicketProducao o;
    o.colunas = LerInteiroXML("COLUNAS", ArquivoConfigImpressoraPOS(papel), 0);
    o.expandido = cfg.expandido;
    o.destaque = cfg.imprime_destaque;
    o.endereco_cliente = cfg.endereco_cliente;
    o.emissao = emissao;
    const std::string texto = TextoTicketProducao(ticket, o);

    // Declared outside the try so that the port stays locked while printing. It is also declared
    // before `desativa`, and locals are destroyed in reverse order, so the printer is deactivated
    // before the port is given up.
    std::unique_ptr<TTravaPortaImpressora> porta;
    try {
        // Comes first because Porta() below depends on the settings loaded here; the same printer
        // object serves one role after another.
        LerConfigImpressoraPOS(impressora_, papel);
        porta = std::make_unique<TTravaPortaImpressora>(impressora_.Porta());
        impressora_.Ativar();
    } catch (const std::exception& e) {
        throw EPreparaImpressora{TextoErroIniciarImpressora(e)};
    }
    // Deactivates the printer on success and on error alike. It is created after Ativar has
    // succeeded, and it swallows exceptions because one escaping a destructor would end the
    // program.
    struct Desativa {
        TDAZaPosPrinter& p;
        ~Desativa() {
            try {
                p.Desativar();
            } catch (const std::exception&) {
            }
        }
    } desativa{impressora_};
    // An error on a later copy leaves the whole ticket unmarked, so a later run prints all copies
    // again.
    for (int i = 0; i < cfg.vias; ++i) impressora_.Imprimir(texto, false, true, true, 1);
}

// ---------------------------------------------------------------- mobile pre-bills

void ImprimePrefechamentoMobile(int emp) {
    // Runs on the default connection, not the worker's, which is why Corrida hands it to the
    // screen's thread.
    const auto& imprime = HookPrefechamento();
    if (!imprime) return;
    TQuery q(ConexaoPadrao());
    q.SQL.SetText(
        "select ven_001 from venda where emp_001 = :emp and sit_001 = 21 and imprimir_prefechamento_mobile"
        " order by ven_001");
    q.ParamByName("emp") = emp;
    q.Open();
    std::vector<int> vendas;
    // The ids are collected first so that the printing and the updates below do not happen in the
    // middle of walking this query.
    for (q.First(); !q.Eof(); q.Next()) vendas.push_back(q.FieldByName("ven_001").AsInteger());
    for (int id : vendas) {
        // The flag is cleared after the hook returns. If it throws, this sale and those after it
        // keep their flag and are found again by a later run.
        imprime(id);
        ExecutaSQLParametros("update venda set imprimir_prefechamento_mobile = false where ven_001 = :ven and emp_001 = :emp",
                             VariantArray{id, emp});
    }
}

// ---------------------------------------------------------------- the timer and the thread

TImpressaoProducaoAutomatica::TImpressaoProducaoAutomatica(QTimer* TmImpMobile, const TConexao& modelo)
    : timer_(TmImpMobile), impressora_(std::make_unique<TDAZaPosPrinter>()) {
    // Copies the settings, not the connection: a libpq connection must not be used by two threads
    // at once. Corrida opens this one on the worker thread.
    conexao_.Server = modelo.Server;
    conexao_.Port = modelo.Port;
    conexao_.Database = modelo.Database;
    conexao_.UserName = modelo.UserName;
    conexao_.Password = modelo.Password;
    conexao_.TempoLimiteConexao = modelo.TempoLimiteConexao;
    if (timer_) QObject::connect(timer_, &QTimer::timeout, timer_, [this] { TmImpMobileTimer(); });
    DefineImpressaoProducao([this] { TmImpMobileTimer(); });
    // Started last, because the thread uses the connection settings and the printer object
    // prepared above.
    thread_ = std::thread([this] { Trabalha(); });
}

TImpressaoProducaoAutomatica::~TImpressaoProducaoAutomatica() {
    DefineImpressaoProducao(nullptr);
    {
        // Setting the flag under the mutex keeps the worker from missing it between testing its
        // condition and going to sleep. A run already under way is finished first, since Trabalha
        // looks at the flag just between runs.
        std::lock_guard<std::mutex> l(mutex_);
        parar_ = true;
    }
    cv_.notify_all();
    // A run waiting for a message box on this thread gets it answered while we wait.
    while (!terminou_) {
        if (QCoreApplication::instance()) QCoreApplication::processEvents();
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    thread_.join();
}

void TImpressaoProducaoAutomatica::TmImpMobileTimer() {
    if (!LerLogicoXML("CKIMPRIMEPEDIDOSCOZINHA", ArquivoConfiguracao(), false)) return;
    // Corrida starts the timer again at its end, after errors too. When the setting is off the
    // function returned above, so the timer keeps ticking and notices when it is switched on.
    if (timer_) timer_->stop();
    {
        std::lock_guard<std::mutex> l(mutex_);
        // Requests made before the worker takes one merge into a single run, for the company set
        // last.
        pedido_ = true;
        id_empresa_ = ProjetoAtual().iEmp;
    }
    cv_.notify_all();
}

bool TImpressaoProducaoAutomatica::Ocupada() const {
    std::lock_guard<std::mutex> l(mutex_);
    return pedido_ || trabalhando_;
}

// Waits up to `ms` milliseconds and returns false if work is still going on. It processes events
// while waiting because the run may itself need this thread for a message box. The state is
// checked at least once, even with 0.
bool TImpressaoProducaoAutomatica::AguardaOciosa(int ms) const {
    const auto fim = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    for (;;) {
        if (QCoreApplication::instance()) QCoreApplication::processEvents();
        if (!Ocupada()) {
            // The run's last posts (pre-bills, the timer) are handled too.
            if (QCoreApplication::instance()) QCoreApplication::processEvents();
            return true;
        }
        if (std::chrono::steady_clock::now() >= fim) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
}

void TImpressaoProducaoAutomatica::Trabalha() {
    for (;;) {
        int emp = 0;
        {
            std::unique_lock<std::mutex> l(mutex_);
            // The condition is tested before sleeping, so a request made during the previous run
            // is not lost, and a spurious wake-up does nothing.
            cv_.wait(l, [this] { return pedido_ || parar_; });
            // Stopping wins over a request that has not been taken yet; that request is dropped.
            if (parar_) break;
            // Cleared before the run, so a request arriving during it causes another one. Both
            // flags change under one lock, so Ocupada cannot see an idle moment between them.
            pedido_ = false;
            trabalhando_ = true;
            emp = id_empresa_;
        }
        // Called without the mutex, so a tick or Ocupada does not block the screen's thread during
        // a long print.
        Corrida(emp);
        {
            std::lock_guard<std::mutex> l(mutex_);
            trabalhando_ = pedido_;  // asked again meanwhile: still busy
        }
    }
    // The thread's last step: the destructor processes events until it sees this and then joins.
    terminou_ = true;
}

void TImpressaoProducaoAutomatica::Corrida(int emp) {
    EsperaProducao espera;
    try {
        // Connects on the first run and again after the handler below has disconnected.
        if (!conexao_.Connected()) conexao_.Connect();
        espera = AguardandoProducao(conexao_, emp);
        if (espera.linhas) TImpressaoProducao(conexao_, *impressora_).ImprimePedidoProducao(emp);
    } catch (const std::exception& e) {
        // The list could not be read (the server is away): the next tick tries again; the SQL
        // error log holds the statement.
        std::fprintf(stderr, "Vantre: impressão de produção: %s\n", Motivo(e).c_str());
        // A connection can still look open after the server has gone. The small query tests it,
        // and if that fails the connection is closed so that the next run opens a new one.
        try {
            if (conexao_.Connected() && conexao_.NivelTransacao() == 0) conexao_.Executa("select 1");
        } catch (const std::exception&) {
            conexao_.Disconnect();
        }
    }
    // The pre-bills and the timer belong to the screen's thread.
    QTimer* timer = timer_;
    const bool prefechamentos = espera.prefechamentos && HookPrefechamento();
    if (timer) {
        // Queued rather than blocking, so the worker does not wait for the pre-bills. The lambda
        // holds copies and not `this`, so it stays valid if this object is destroyed first, and Qt
        // drops the call if the timer is.
        QMetaObject::invokeMethod(
            timer,
            [timer, prefechamentos, emp] {
                if (prefechamentos) RunGuarded([emp] { ImprimePrefechamentoMobile(emp); });
                // Started after the pre-bills, so no tick arrives while they print. A QTimer has
                // to be started from its own thread.
                timer->start();
            },
            Qt::QueuedConnection);
    } else if (prefechamentos) {
        // Without a timer there is no object to queue on, so the worker waits here until the
        // pre-bills are done; with no application they run on this thread.
        NaTela([emp] { RunGuarded([emp] { ImprimePrefechamentoMobile(emp); }); });
    }
}

}  // namespace vantre
