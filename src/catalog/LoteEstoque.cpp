/*
 * Supports screens that gather items into a list and then save them as one stock operation. An
 * item is found with PesquisaItemSetor in a chosen sector, RecusaItemLote decides whether it may
 * join the list, and GravaLoteEstoque runs the caller's save and reports a failure. Sectors and
 * searches are limited to the company of ProjetoAtual.
 */
#include "catalog/LoteEstoque.h"

#include <QComboBox>

#include "base/Dialogs.h"
#include "base/Exception.h"
#include "shell/db/Funcao_DB.h"
#include "shell/db/Transacao.h"
#include "shell/db/uProjeto.h"
#include "shell/forms/Telas.h"
#include "shell/forms/uBuscaRegistro.h"
#include "shell/forms/uRegistroCadastro.h"

namespace vantre {

void Alerta(const std::string& texto) { MessageBox(texto, kTituloAlerta, DialogIcon::Warning); }

// Warns the operator itself, so a caller needs only the returned reason. The type is compared
// before the id, so an equal id under another type is refused as TipoDiferente and not as
// Repetido.
TRecusaLote RecusaItemLote(const TMemDataSet& lista, const std::string& campo_id, int id_item,
                           const std::string& tipo_material) {
    if (lista.IsEmpty()) return TRecusaLote::Nenhuma;
    // Reads the type from the current row alone; that is enough while the list holds one type,
    // which this check keeps true if it runs before each insertion.
    if (lista.FieldByName("tipo_material").AsString() != tipo_material) {
        Alerta("O TIPO DE PRODUTO QUE VOCÊ ESTA TENTANDO INSERIR, É DIFERENTE DOS PRODUTOS JÁ SELECIONADAS PARA "
               "TRANSFERÊNCIA\nSÓ É POSSÍVEL INSERIR UM TIPO DE MATERIAL POR TRANSFERÊNCIA!");
        return TRecusaLote::TipoDiferente;
    }
    const int campo = lista.FieldIndex(campo_id);
    // With ids 7, 9 and 12 in the list, an id_item of 9 stops at the second row.
    for (int i = 0; i < lista.RecordCount(); ++i)
        if (lista.Row(i).at(size_t(campo)).AsInteger() == id_item) {
            Alerta("ESSE PRODUTO JÁ FOI TRANSFERIDO, POR FAVOR INSIRA OUTRO PRODUTO!");
            return TRecusaLote::Repetido;
        }
    return TRecusaLote::Nenhuma;
}

void PreencheSetoresAtivos(QComboBox* lista) {
    PreencheListaSQL(lista,
                     "select id_setor, descricao from setor_estoque where id_empresa = :emp and id_situacao = 4"
                     " order by id_setor",
                     {ProjetoAtual().iEmp});
}

// Gives 0 when nothing is chosen, so a caller can tell that case by the number alone.
int SetorEscolhido(const QComboBox* lista) {
    return lista->currentIndex() < 0 ? 0 : lista->currentData().toString().toInt();
}

bool PesquisaItemSetor(QWidget* owner, bool produtos, int id_setor, const std::string& coluna_preco,
                       std::string& codigo) {
    const std::string emp = std::to_string(ProjetoAtual().iEmp), setor = std::to_string(id_setor);
    // The column name is joined into the SQL text, so only two fixed names can get there; a value
    // other than mat_012 falls back to mat_008.
    const std::string preco = coluna_preco == "mat_012" ? "mat_012" : "mat_008";
    // Both queries use an inner join to the sector's stock, so an item without a row in the chosen
    // sector is not offered. Either way five columns are selected, matching the indexes and
    // captions, with the code first.
    TfrmBuscaRegistro busca(
        owner,
        produtos ? "select m.mat_004, m.mat_003, cat.cat_002, uni.uni_003, m." + preco +
                       " from materiais m join setor_estoque_material sem on sem.id_material = m.mat_001"
                       " and sem.id_empresa = m.emp_001"
                       " left join unidades uni on uni.uni_001 = m.uni_001 and uni.emp_001 = m.emp_001"
                       " left join categoria cat on cat.cat_001 = m.cat_001 and cat.emp_001 = m.emp_001"
                 : "select c.codigo_ref, c.descricao, c.valor_custo, sec.quantidade, se.descricao as setor"
                   " from composicao c join setor_estoque_composicao sec on sec.id_composicao = c.id_composicao"
                   " and sec.id_empresa = c.id_empresa join setor_estoque se on se.id_setor = sec.id_setor"
                   " and se.id_empresa = sec.id_empresa",
        {0, 1, 2, 3, 4},
        produtos ? ArrayStr({"Código", "Produto", "Categoria", "Unidade", "Preço"})
                 : ArrayStr({"Código", "Descrição", "Valor Custo", "Quantidade", "Setor"}),
        0, 1,
        produtos ? "m.sit_001 = 4 and m.utiliza_combo = false and m.emp_001 = " + emp + " and sem.id_setor = " + setor
                 : "c.id_situacao = 4 and c.id_empresa = " + emp + " and sec.id_setor = " + setor,
        800, 500, false);
    ExibeModal(busca, "TfrmBuscaRegistro");
    if (busca.Tag != 1 || busca.valor_retorno.IsEmpty()) return false;
    codigo = busca.valor_retorno.AsString();
    return true;
}

bool GravaLoteEstoque(const std::function<void()>& grava, const std::string& descricao) {
    try {
        RepeteEmConflito(ConexaoPadrao(), grava);
    } catch (const EAbort&) {
        // An abort passes through to the caller, with no log entry and no box, before the general
        // handler can turn it into false.
        throw;
    } catch (const Exception& e) {
        // The log gets the description and the raw error message, while the operator sees the text
        // made by MensagemErroGravacao.
        GravaLogErroSql("-- " + descricao + "\n" + e.Message());
        MessageBox(MensagemErroGravacao(e), kTituloAlerta, DialogIcon::Error);
        return false;
    }
    return true;
}

}  // namespace vantre
