#pragma once
// The import of a supplier's NF-e XML into an incoming invoice, without its screen: the file's
// first NF-e loaded into working tables (header, lines, referenced documents, instalments); the
// supplier, the carrier and each line's product or raw material found in the database; the
// supplier's quantities and values converted into the company's unit, with cost, margin and sale
// price kept consistent as the operator edits the lines; what is missing registered (supplier,
// carrier, products, ingredients, units); and the invoice written with the links that let the
// supplier's next XML be matched by itself, and the matched records brought up to date.
//
// Every value read from the XML reaches SQL as a parameter. Nothing is written until a
// registration or the import is asked for; each of them is one transaction (the working tables
// come back as they were when it fails), and the import of one note runs under a lock of the
// company, supplier and number, so two workstations never write one note twice. A file that does
// not load leaves the working tables empty.
//
// Messages go through Dialogs (title "Atenção" unless said otherwise); the methods are the
// screen's steps, so TfrmControleNotaFiscalEntradaImportacao only shows them.

#include <functional>
#include <optional>
#include <string>

#include "base/DataSet.h"
#include "base/Variant.h"
#include "invoices/ConferenciaNFeEntrada.h"

namespace vantre {

class TNFe;

class TImportacaoNFeEntrada {
public:
    explicit TImportacaoNFeEntrada(int id_usuario_nota);

    int id_usuario_nota;
    // The company option that adds IPI and ICMS-ST to the items' costs.
    bool inserir_custos_impostos_importacao_nfe = false;
    // The issuer's tax regime (CRT) by its order: 0 Simples Nacional, 1 excess of sublimit, 2 normal
    // regime, 3 MEI.
    int regime_fornecedor = 0;
    // The invoice the import wrote.
    int id_nota = 0;
    // The column the operator is editing, upper-case; the line rules run only for their own column.
    std::string FFieldNameCol;

    // The working tables.
    TMemDataSet cdsNotaEntrada, cdsNotaEntradaItem, cdsDocRef, cdsDuplicata, cdsItensCadastrados;
    bool Carregada() const { return !cdsNotaEntrada.IsEmpty(); }

    // ---- Loading ----
    // The whole load of a file: the first NF-e of the file read (PrimeiraNFe, then the NF-e
    // component's document list), CarregarNFe, the document's checks (ConferenciaNFeEntrada.h),
    // VerificaFornecedorTransportador and VerificaProdutos (false). A file that cannot be loaded
    // shows "Não foi possível carregar este arquivo, ..." with the reason and leaves the working
    // tables empty; false then. A path that does not exist loads nothing (false, no message).
    bool CarregarArquivo(const std::string& caminho);
    // The working tables filled from the document (emptied first). A note loaded from its model
    // alone has no text whose signature could be checked: it is imported without the checks.
    void CarregarNFe(const TNFe& nfe);
    // Finds the supplier and the carrier of the loaded note by CNPJ among the company's suppliers.
    void VerificaFornecedorTransportador();

    // ---- Matching ----
    // Matches every line not yet matched: as its own kind, then (when `ignora_preenchido` is
    // false) as the other kind; by the supplier's link first, then by bar code (8 to 13 characters).
    void VerificaProdutos(bool ignora_preenchido);
    // The line `linha` tied to the record `id` of its kind, chosen by hand (false: no such record;
    // the line is then dropped from its record).
    bool EscolheRegistro(int linha, int id);
    // The search dialog of the line's kind, then EscolheRegistro; nothing chosen drops the line's
    // record.
    void acBuscaMaterialExecute(int linha);
    void DesvinculaItem(int linha);
    void mDesvincularClick(int linha) { DesvinculaItem(linha); }
    // The operator typed `valor` into the cell of `campo` on line `linha`: the field's rule runs.
    void EditaCelula(int linha, const std::string& campo, const Variant& valor);
    // Copies the value of `campo` on line `linha` into every line ("Repetir": units, margins and
    // kinds; a kind copied to a matched line of another kind drops its record).
    void mRepetirClick(int linha, const std::string& campo);
    // "Margem Global": the margin of line `linha` to every line, with its sale price.
    void btnAplicarMargemClick(int linha);
    // The category search of the line.
    void acBuscacategoriaExecute(int linha);

    // The rules of the fraction and the prices of a line (no rounding; a division by 0 gives 0).
    void CalculaQtdeFracao(int linha);
    void CalculaFracao(int linha);
    void CalculaValoresFracao(int linha);
    void CalculaPrecoVendaItem(int linha);
    void CalculaMargemItem(int linha);

    // ---- Registering and writing ----
    // Runs the two checks (VerificaFornecedorTransportador, VerificaProdutos(true)); what is still
    // missing; true when anything is.
    bool CadastrosPendentes(bool& flag_fornecedor, bool& flag_transportador, bool& flag_produtos);
    // "Verificar e Importar Cadastros": the supplier, the carrier and the lines' records the
    // company lacks, after the operator's yes, in one transaction.
    void btImportarCadastrosClick();
    // "Cadastrar" on an unmatched line: its record (after the supplier, when missing and confirmed).
    void mCadastrarClick(int linha);
    // "Importar NFe": true when the invoice was written (id_nota); the refusals write nothing. A
    // document the checks refused is refused with the reason; what they found for the operator
    // to accept (homologation, another recipient ...) is asked, each on its own, before the
    // question "Confirma a importação desta nota?". A document already imported (the same access
    // key, or the same supplier's number, series and model in the same year) is refused.
    bool btnImportarNFeClick();

    // The steps a registration runs inside its transaction (public for the tests and the screen).
    void ImportaFornecedorTransportador();
    void ImportaProdutos();
    void CadastraProduto(int linha);
    void CadastraComposicao(int linha);
    // The company's unit of that abbreviation (any status), registered when missing.
    int ObtemUnidade(const std::string& unidade);
    void VinculaProdutoFornecedor(int id_material, int id_fornecedor, const std::string& unidade, double fracao,
                                  const std::string& codigo);
    void VinculaComposicaoFornecedor(int id_composicao, int id_fornecedor, const std::string& unidade, double fracao,
                                     const std::string& codigo);

    // The value of a field of line `linha` and its assignment (tipo_item and id_categoria run their
    // rules, as a change of the field does).
    Variant Item(int linha, const std::string& campo) const;
    void DefineItem(int linha, const std::string& campo, const Variant& valor);
    Variant Cabecalho(const std::string& campo) const;
    void DefineCabecalho(const std::string& campo, const Variant& valor);
    int Linhas() const { return cdsNotaEntradaItem.RecordCount(); }

    // Called between the statements of a registration, the import, a posting and a reversal, with
    // the number of the step (tests end the process there to see that nothing is left half done).
    static std::function<void(int passo)> PontoTeste;

private:
    // The checks of the document a file loaded; none for a note loaded from its model.
    std::optional<ConferenciaNFeEntrada> conferencia_;
    void CriaTabelas();
    void EsvaziaTabelas();
    // Ties a line to a record found by the automatic matching or chosen by hand.
    struct Registro {
        int id = 0;
        std::string cod_ref;
        double margem = 0, fracao = 0;
        Variant id_unidade, id_categoria;
    };
    void Vincula(int linha, const std::string& tipo_item, const Registro& r);
    void VerificaCategoria(int linha);
    // The line tied to the record just registered for it, which later lines of the load may reuse.
    void Cadastrada(int linha, const std::string& tipo_item, int id, const std::string& referencia);
    // The line's unit cost as the invoice keeps it.
    double CustoUnitario(int linha) const;
    // Runs `escrita` as one transaction; the working tables come back as they were when it fails.
    template <class F>
    void Transacao(F&& escrita);
};

}  // namespace vantre
