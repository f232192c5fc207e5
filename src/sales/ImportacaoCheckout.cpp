/*
 * Brings open table and tab accounts into a checkout sale and removes them once that sale has
 * taken them over. The venda_importada row links the steps: RegistraImportacao writes it with a
 * snapshot of the account, SeguraContasImportadas locks each account and compares it with that
 * snapshot, and ExcluiContasImportadas uses it to find what to move and delete. The check belongs
 * before the deletion, with its locks still held. A pointer to the current checkout screen is kept
 * here as well.
 */
#include "sales/ImportacaoCheckout.h"

#include <cmath>

#include "base/Text.h"
#include "sales/EncerraVenda.h"
#include "shell/db/Funcao_DB.h"
#include "shell/db/Query.h"
#include "shell/venda/BloqueioVenda.h"

namespace vantre {

const char* const kMsgContaComAntecipado = "Esta conta possui pagamentos antecipados. Feche-a pela mesa ou comanda.";

namespace {

// Not owned: nothing here deletes the screen, so it must be set to null or replaced before the
// screen is destroyed. It is null until DefineTelaCheckout is called.
TelaCheckout* gTelaCheckout = nullptr;

// Any type other than "M" reads as a tab: "M" and 12 give "A mesa 12". Both nouns are feminine, so
// the messages built on the name agree with either.
std::string NomeConta(const std::string& tipo, int numero) {
    return (tipo == "M" ? "A mesa " : "A comanda ") + std::to_string(numero);
}

}  // namespace

TelaCheckout* TelaCheckoutAtual() { return gTelaCheckout; }
void DefineTelaCheckout(TelaCheckout* tela) { gTelaCheckout = tela; }

// False means no open account matches, with linhas left empty; a refusal is thrown as
// EVendaRecusada instead. Call it inside a transaction, because the row lock taken by "for update"
// lasts only until the transaction ends.
bool RegistraImportacao(int id_empresa, int id_venda, const ContaImportada& conta,
                        std::vector<LinhaContaImportada>& linhas) {
    linhas.clear();
    TConexao& conexao = ConexaoPadrao();
    // No closing of the account runs meanwhile, and its row stays as read until the import ends.
    BloqueiaVendaEscrita(conexao, id_empresa, conta.id_venda_origem);
    // The open account of that kind and number: a tab by its number, a table by the number of the
    // table its sale stands on (as the pickers find them).
    int achou = 0;
    // The number is passed twice, once for :nro_comanda and once for :nro_mesa; the case on
    // ven_024 decides which one counts. Matching the number as well as the id refuses a sale that
    // has since moved to another table.
    BuscaValorInteiro(achou,
                      "select 1 from venda v where v.emp_001 = :emp and v.ven_001 = :origem and v.sit_001 in (8, 21)"
                      " and v.ven_024 = :tipo and (case when v.ven_024 = 'C' then v.ven_026 = :nro_comanda else"
                      " exists (select 1 from mesa m where m.emp_001 = v.emp_001 and m.mes_001 = v.ven_025 and"
                      " m.mes_003 = :nro_mesa) end) for update of v",
                      {id_empresa, conta.id_venda_origem, conta.tipo, conta.numero, conta.numero}, "", false);
    if (achou != 1) return false;
    int importada = 0;
    // Searched by account and not by sale, so an account taken by any sale of the company is
    // found; the id returned only chooses between the two messages.
    if (BuscaValorInteiro(importada,
                          "select id_venda from venda_importada where id_empresa = :emp and id_venda_origem = :origem",
                          {id_empresa, conta.id_venda_origem}, "", false))
        throw EVendaRecusada(false, importada == id_venda ? "Esta conta já foi importada nesta venda!"
                                                          : "Esta conta já foi importada em outra venda do PDV!");
    // Read under the lock and before the insert, so a refused account gets no import record and
    // the stored values describe the account as it is locked.
    const LeituraVenda lida = LeVendaEncerramento(id_empresa, conta.id_venda_origem);
    if (!lida.antecipados.empty()) throw EVendaRecusada(false, kMsgContaComAntecipado);
    // itens, antecipados and ven_009 are the snapshot SeguraContasImportadas compares later; a
    // change in how LeVendaEncerramento builds them would make accounts already imported look
    // altered.
    ExecutaSQLParametros(
        "insert into venda_importada (id_empresa, id_venda, id_venda_origem, numero, tipo, itens, antecipados, ven_009)"
        " values (:emp, :venda, :origem, :numero, :tipo, :itens, :antecipados, :ven_009)",
        VariantArray{id_empresa, id_venda, conta.id_venda_origem, conta.numero, conta.tipo, lida.itens,
                     lida.antecipados, lida.ven_009},
        conexao);
    TQuery q(conexao);
    // Lines with sit_001 from 0 to 3 are left out. The size is blank when the line is not sold by
    // size or its size is null.
    AbreSQL(q,
            "select i.mat_001 as id_material, i.ite_002 as qtdevenda, i.ite_003 as vlrvenda, i.ite_005 as valor_total,"
            " case when i.b_venda_tamanho then coalesce(i.tamanho, '') else '' end as desc_tamanho, i.b_venda_tamanho"
            " from vendaitem i where i.emp_001 = :emp and i.ven_001 = :origem and i.sit_001 not in (0, 1, 2, 3)"
            " order by i.ite_001",
            {id_empresa, conta.id_venda_origem});
    for (q.First(); !q.Eof(); q.Next())
        linhas.push_back({q.FieldByName("id_material").AsInteger(), q.FieldByName("qtdevenda").AsFloat(),
                          q.FieldByName("vlrvenda").AsFloat(), q.FieldByName("valor_total").AsFloat(),
                          q.FieldByName("desc_tamanho").AsString(), q.FieldByName("b_venda_tamanho").AsBoolean()});
    return true;
}

// Listed in order of import, with the account id settling equal times.
std::vector<ContaImportada> ContasImportadas(int id_empresa, int id_venda) {
    std::vector<ContaImportada> contas;
    TQuery q;
    AbreSQL(q,
            "select id_venda_origem, numero, tipo from venda_importada where id_empresa = :emp and id_venda = :venda"
            " order by data_hora, id_venda_origem",
            {id_empresa, id_venda});
    for (q.First(); !q.Eof(); q.Next())
        contas.push_back({q.FieldByName("id_venda_origem").AsInteger(), q.FieldByName("numero").AsInteger(),
                          q.FieldByName("tipo").AsString()});
    return contas;
}

// An empty result means every account is locked and unchanged; otherwise it is the message for the
// first one that failed. Locks already obtained stay in bloqueios even then, so the caller must
// keep the vector until the closing ends and drop it when giving up.
std::string SeguraContasImportadas(int id_empresa, int id_venda, std::vector<std::unique_ptr<TBloqueioVenda>>& bloqueios) {
    TQuery q;
    AbreSQL(q,
            "select id_venda_origem, numero, tipo, itens, antecipados, ven_009 from venda_importada"
            " where id_empresa = :emp and id_venda = :venda order by id_venda_origem",
            {id_empresa, id_venda});
    for (q.First(); !q.Eof(); q.Next()) {
        const int origem = q.FieldByName("id_venda_origem").AsInteger();
        const std::string nome = NomeConta(q.FieldByName("tipo").AsString(), q.FieldByName("numero").AsInteger());
        auto bloqueio = std::make_unique<TBloqueioVenda>(ConexaoPadrao(), id_empresa, origem);
        if (!bloqueio->Bloqueia()) return nome + " está sendo encerrada em outro terminal.";
        // Handed over before the comparison, so the account is held while it is read and
        // afterwards.
        bloqueios.push_back(std::move(bloqueio));
        // Held: nothing of the account changes until the closing ends. Closed, cancelled, a line or
        // an advance payment since the import: its lines in this sale are not what it holds now.
        int situacao = -1;
        // The starting -1 is neither 8 nor 21, so an account whose sale no longer exists is
        // reported as changed.
        BuscaValorInteiro(situacao, "select sit_001 from venda where emp_001 = :emp and ven_001 = :origem",
                          {id_empresa, origem}, "", false);
        const LeituraVenda agora = LeVendaEncerramento(id_empresa, origem);
        // Texts must match exactly, while the amount may differ by up to half a cent to absorb
        // floating-point noise: 50.00 against 50.004 passes, 50.01 does not.
        if ((situacao != 8 && situacao != 21) || agora.itens != q.FieldByName("itens").AsString() ||
            agora.antecipados != q.FieldByName("antecipados").AsString() ||
            std::fabs(agora.ven_009 - q.FieldByName("ven_009").AsFloat()) > 0.005)
            return nome + " foi alterada depois de importada para esta venda. Cancele a venda e importe-a novamente.";
    }
    return {};
}

// Returns how many account sales were deleted, which is fewer than the accounts imported when one
// is no longer in status 8 or 21. Both updates must precede the delete, since they find their rows
// through venda_importada, and those records go with the deleted sales.
int ExcluiContasImportadas(int id_empresa, int id_venda) {
    const VariantArray chave{id_empresa, id_venda};
    // The advance payments an account kept were reversed (one in force is never imported): their
    // rows and cash movements pass to the sale that took the account over.
    ExecutaSQLParametros("update venda_pag_antecipado a set id_venda = i.id_venda from venda_importada i"
                         " where i.id_empresa = :emp and i.id_venda = :venda and a.id_empresa = i.id_empresa and"
                         " a.id_venda = i.id_venda_origem",
                         chave);
    // Only movements marked antecipado pass over; other cash movements of the account are not
    // touched.
    ExecutaSQLParametros("update caixaitem c set id_venda = i.id_venda from venda_importada i"
                         " where i.id_empresa = :emp and i.id_venda = :venda and c.id_empresa = i.id_empresa and"
                         " c.id_venda = i.id_venda_origem and c.antecipado",
                         chave);
    // The sale's lines and their options go with it (the keys cascade), and so does its import record.
    const int excluidas =
        ExecutaSQLParametros("delete from venda v using venda_importada i where i.id_empresa = :emp and"
                             " i.id_venda = :venda and v.emp_001 = i.id_empresa and v.ven_001 = i.id_venda_origem"
                             " and v.sit_001 in (8, 21)",
                             chave);
    // Clears the records that did not go with a deleted sale, those of accounts the status filter
    // kept.
    ExecutaSQLParametros("delete from venda_importada where id_empresa = :emp and id_venda = :venda", chave);
    return excluidas;
}

}  // namespace vantre
