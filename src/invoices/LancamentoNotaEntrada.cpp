/*
 * Posting and reversal share one routine, MudaNota, steered by a flag: under the header's row lock
 * it checks the status, reads the active lines, moves the stock, writes or deletes the payables
 * and changes the status last. Its body can run more than once, so each run starts from cleared
 * results, and messages are only collected there and shown afterwards. Deletion has its own
 * transaction and accepts only status 0. The SQL here filters by the current company's id, so an
 * id from another company finds nothing.
 */
#include "invoices/LancamentoNotaEntrada.h"

#include "base/Clock.h"
#include "base/Dialogs.h"
#include "base/Format.h"
#include "invoices/ImportacaoNFeEntrada.h"
#include "shell/db/Funcao_DB.h"
#include "shell/db/Transacao.h"
#include "shell/db/uProjeto.h"
#include "shell/venda/uEstoque.h"

namespace vantre {

namespace {

// An empty text shows no box, so MudaNota can pass its message on without checking whether there
// is one.
void Aviso(const std::string& texto) {
    if (!texto.empty()) MessageBox(texto, "Atenção", DialogIcon::Information);
}

constexpr const char* kSemItens = "Esta nota não possui itens!";

// Calls the PontoTeste hook if one is set. MudaNota passes 21 or 31 after the stock step and 22 or
// 32 after the payables step, both before the status changes.
void Ponto(int passo) {
    if (TImportacaoNFeEntrada::PontoTeste) TImportacaoNFeEntrada::PontoTeste(passo);
}

// The -1 matches neither 0 nor 1, so a header that was never read passes no status check.
struct Cabecalho {
    int id_fornecedor = 0, numero = 0, id_situacao = -1;
    double valor_total = 0;
};

// The invoice's header under its row's lock; false when the company has no such invoice.
bool LeCabecalho(int id_nota, Cabecalho& c) {
    // The row lock lasts until the surrounding transaction ends, so callers must already be in one
    // for the status read here to stay true through their writes.
    TQuery q;
    if (!AbreSQL(q,
                 "select id_fornecedor, numero, valor_total, id_situacao from nota_entrada"
                 " where id_nota_entrada=:id and id_empresa=:emp for update",
                 {id_nota, ProjetoAtual().iEmp}))
        return false;
    c.id_fornecedor = q.FieldByName("id_fornecedor").AsInteger();
    c.numero = q.FieldByName("numero").AsInteger();
    c.valor_total = q.FieldByName("valor_total").AsFloat();
    c.id_situacao = q.FieldByName("id_situacao").AsInteger();
    return true;
}

// The invoice's active lines in item order; false when there is none.
bool LeItens(int id_nota, TQuery& q) {
    // The id is the material's or, where that is null, the composition's. Posting and reversal
    // both read through this filter, so a reversal takes out the same lines as long as they were
    // not changed in between.
    return AbreSQL(q,
                " select ni.id_nota_entrada, coalesce(ni.id_material, ni.id_composicao) as material_composicao,"
                "  ni.quantidade, n.id_fornecedor, ni.tipo_item, ni.valor_unitario, ni.valor_venda"
                " from nota_entrada_item ni  join nota_entrada n on ni.id_nota_entrada=n.id_nota_entrada and"
                " ni.id_empresa=n.id_empresa where ni.id_situacao=4 and ni.id_nota_entrada=:id and ni.id_empresa=:emp"
                " order by ni.item",
                {id_nota, ProjetoAtual().iEmp});
}

// Does not look at the current status: the caller has compared it under the row lock.
void MudaSituacao(int id_nota, int situacao) {
    ExecutaSQLParametros("update nota_entrada set id_situacao=:sit where id_nota_entrada=:id and id_empresa=:emp",
                         {situacao, id_nota, ProjetoAtual().iEmp});
}

}  // namespace

// The quantity is passed unchanged in both directions; only `movimento` tells entry from exit. No
// transaction is opened here, so a caller that needs all rows or none must hold one. The data
// set's current row is moved along and not restored.
void LancarEstoque(TDataSet& itens, const std::string& movimento, int usuario_mov, int id_setor) {
    for (int r = 0; r < itens.RecordCount(); ++r) {
        auto campo = [&](const char* c) { return itens.Field(itens.FieldIndex(c)); };
        itens.SetRecNo(r);
        MovimentaEstoque(campo("material_composicao").AsInteger(), movimento,
                         "Nota: " + campo("id_nota_entrada").AsString(), campo("quantidade").AsFloat(), usuario_mov,
                         0, 0, campo("tipo_item").AsString(), false, campo("id_fornecedor").AsInteger(),
                         campo("valor_unitario").AsFloat(), campo("valor_venda").AsFloat(), Clock::Now(), true, false,
                         id_setor, 0);
    }
}

namespace {

// One payable per instalment of the invoice into the company's default account; false when the
// company has no such account (nothing written then).
bool LancaPagar(int id_nota, const Cabecalho& c, int usuario_mov) {
    const int emp = ProjetoAtual().iEmp;
    TQuery duplicatas;
    // An invoice without instalments returns true before the account is looked up, so it never
    // causes the missing account notice.
    if (!AbreSQL(duplicatas,
                 " select d.item, n.numero, d.numero_duplicata, d.data_vencimento, d.valor"
                 "  from nota_entrada_duplicata d  join nota_entrada n on n.id_nota_entrada=d.id_nota_entrada and"
                 " n.id_empresa=d.id_empresa  where n.id_nota_entrada=:id and n.id_empresa=:emp  order by d.item ",
                 {id_nota, emp}))
        return true;
    int conta = 0;
    BuscaValorInteiro(conta, "select id_conta_padrao_cpagar_nfe from empresas where emp_001=:emp", {emp}, "", false);
    // Checked before the first insert, so the instalments are written with an account or not at
    // all.
    if (conta == 0) return false;
    int k = 0;
    for (duplicatas.First(); !duplicatas.Eof(); duplicatas.Next()) {
        // Counts the rows read, not the stored item numbers: items 1, 3 and 4 of invoice 120
        // become documents 120/1, 120/2 and 120/3.
        ++k;
        ExecutaSQLParametros(
            " insert into cpagar (id_empresa, id_fornecedor, data,  id_conta, nota, descricao,  valor_nota,"
            " valor, data_vencimento,  documento,  parcela_nota, id_usuario, id_situacao, id_nota_entrada)"
            "  values (:id_empresa,:id_fornecedor, localtimestamp, :conta, :numero_nota, :descricao,"
            "  :valor_nota, :valor_conta, :vencimento,  :num_doc, :parcela,  :id_usuario,  4, :id_nota)",
            {emp, c.id_fornecedor, conta, c.numero,
             "Fatura do fornecedor: " + duplicatas.FieldByName("numero_duplicata").AsString(), c.valor_total,
             duplicatas.FieldByName("valor").AsFloat(), duplicatas.FieldByName("data_vencimento").AsDateTime(),
             Format("%d/%d", {c.numero, k}), k, usuario_mov, id_nota});
    }
    return true;
}

// The posting (`lanca`) or its reversal as one transaction; what is told comes after it.
bool MudaNota(int id_nota, int usuario_mov, bool lanca) {
    const int emp = ProjetoAtual().iEmp;
    bool feito = false, sem_conta = false;
    std::string aviso;  // told once the locks are gone
    RepeteEmConflito(ConexaoPadrao(), [&] {
        // A repeated run must not inherit the outcome of an abandoned one, or a stale message
        // would be shown.
        feito = sem_conta = false;
        aviso.clear();
        Cabecalho c;
        // An invoice not found ends with false and no message.
        if (!LeCabecalho(id_nota, c)) return;
        // Posting expects 0 and reversal 1. A second workstation that waited for the lock reads
        // the new status and stops here.
        if (c.id_situacao != (lanca ? 0 : 1)) {
            aviso = lanca ? "Esta nota já foi lançada!" : "Esta nota não foi lançada, não será possível estorno!";
            return;
        }
        // Stays 0 when posting, which skips the count. In a reversal the inner select locks the
        // payables, since PostgreSQL does not allow "for update" beside count(*); the locks keep
        // them from changing between this check and the delete.
        int movimentadas = 0;
        if (!lanca)
            BuscaValorInteiro(movimentadas,
                              "select count(*) from (select id_situacao from cpagar where id_empresa=:emp and"
                              " id_nota_entrada=:id for update) p where p.id_situacao <> 4",
                              {emp, id_nota}, "", false);
        if (movimentadas > 0) {
            aviso = "Esta nota possui contas a pagar movimentada!";
            return;
        }
        TQuery itens;
        if (!LeItens(id_nota, itens)) {
            aviso = kSemItens;
            return;
        }
        LancarEstoque(itens, lanca ? "E" : "S", usuario_mov, kSetorEstoqueNotaEntrada);
        Ponto(lanca ? 21 : 31);
        // A missing default account does not stop the posting: the stock movement stays, the
        // status still becomes 1 and only the notice is added.
        if (lanca)
            sem_conta = !LancaPagar(id_nota, c, usuario_mov);
        else
            ExecutaSQLParametros("delete from cpagar where id_empresa=:emp and id_nota_entrada=:id", {emp, id_nota});
        Ponto(lanca ? 22 : 32);
        MudaSituacao(id_nota, lanca ? 1 : 0);
        // Set last, so every early return above reports false.
        feito = true;
    });
    Aviso(aviso);
    // Shown even though the function returns true, as the invoice was posted.
    if (sem_conta)
        Aviso("Não foi definida nas configurações a conta padrão para lançamento das contas a pagar, as duplicatas "
              "dessa nota não foram lançadas!");
    return feito;
}

}  // namespace

bool LancaNotaEntrada(int id_nota, int usuario_mov) { return MudaNota(id_nota, usuario_mov, true); }

bool EstornaNotaEntrada(int id_nota, int usuario_mov) { return MudaNota(id_nota, usuario_mov, false); }

bool ExcluiNotaEntrada(int id_nota) {
    const int emp = ProjetoAtual().iEmp;
    TTransacao t;
    Cabecalho c;
    // A posted invoice has to be reversed first, which also removes its payables and stock
    // entries.
    if (!LeCabecalho(id_nota, c) || c.id_situacao != 0) return false;
    // The header goes last, so no dependent row is left pointing at a deleted invoice between the
    // statements.
    for (const char* tabela : {"nota_entrada_duplicata", "nota_entrada_item", "nota_entrada_doc_referenciado",
                               "nota_entrada"})
        ExecutaSQLParametros(std::string("delete from ") + tabela + " where id_nota_entrada=:id and id_empresa=:emp",
                             {id_nota, emp});
    t.Commit();
    return true;
}

}  // namespace vantre
