/*
 * Reads a supplier's NF-e into working tables, lets the operator match and price its lines,
 * registers what the company lacks and writes the incoming invoice. Loading finds the supplier
 * before the products, since the supplier's codes are looked up under its id. A line's
 * flag_encontrado says that it has a record of the company, and the invoice is written once all
 * lines have one. Editing a cell recalculates those that depend on it, in one direction at a time.
 * Database writes run inside Transacao, which puts the working tables back when something fails.
 */
#include "invoices/ImportacaoNFeEntrada.h"

#include <nlohmann/json.hpp>

#include <filesystem>
#include <map>
#include <set>

#include "base/Dialogs.h"
#include "base/Exception.h"
#include "base/FileUtils.h"
#include "base/Format.h"
#include "base/Rounding.h"
#include "base/Text.h"
#include "base/TextUtils.h"
#include "fiscal/model/XmlSeguro.h"
#include "fiscal/model/pcnConversao.h"
#include "fiscal/model/pcnNFe.h"
#include "fiscal/transport/component/DAZaNFe.h"
#include "fiscal/transport/component/NotasFiscais.h"
#include "invoices/AcoesNotaSaida.h"
#include "invoices/ConferenciaNFeEntrada.h"
#include "shell/db/Funcao_DB.h"
#include "shell/db/Transacao.h"
#include "shell/db/uProjeto.h"
#include "shell/forms/uBuscaRegistro.h"

namespace vantre {

// Called at numbered steps of the writes when it is set. It is static, so one function serves all
// instances; if it throws inside a transaction, the write fails at that step.
std::function<void(int passo)> TImportacaoNFeEntrada::PontoTeste;

namespace {

constexpr const char* kAtencao = "Atenção";
constexpr const char* kCRLF = "\r\n";
constexpr const char* kObservacaoFornecedor = "Fornecedor cadastrado através de importação de NFe";

// Steps 11 and 12 stand around the product registration, 1 to 4 along the writing of the invoice.
// Without a function set, the call does nothing.
void Ponto(int passo) {
    if (TImportacaoNFeEntrada::PontoTeste) TImportacaoNFeEntrada::PontoTeste(passo);
}

void Aviso(const std::string& texto, DialogIcon icone = DialogIcon::Information) {
    MessageBox(texto, kAtencao, icone);
}

bool Pergunta(const std::string& texto) {
    return MessageBox(texto, kAtencao, DialogIcon::Question, DialogButtons::YesNo) == DialogResult::Yes;
}

// A text cut to `n` characters (a column's width).
std::string Corta(const std::string& s, size_t n) {
    // Counted in characters and not in bytes: "AÇÃO" cut to 2 is "AÇ", while two bytes would split
    // the second letter and leave invalid UTF-8.
    std::vector<char32_t> c = Utf8ToCodePoints(s);
    if (c.size() <= n) return s;
    c.resize(n);
    return CodePointsToUtf8(c);
}

// Blank text becomes null, but text with content keeps its outer spaces: the trim serves the test
// alone.
Variant TextoOuNulo(const std::string& s) { return Trim(s).empty() ? Variant(Null) : Variant(s); }
// An id of 0 means none was chosen. It is written as null so that the column does not point to a
// record 0.
Variant IdOuNulo(const Variant& v) { return v.IsEmpty() || v.AsInteger() == 0 ? Variant(Null) : v; }
// Ties go to the even cent: 2.125 becomes 2.12 and 2.375 becomes 2.38.
double Cent(double v) { return RoundHalfEven(v, 2); }

// The payment type where the document's layout puts it: ide/indPag up to 3.10; from 4.00 on the
// first detPag/indPag given. None given is "A Vista", the column's default (the empty code is no
// payment type).
TpcnIndicadorPagamento IndicadorPagamento(const TNFe& nfe) {
    // Up to 3.10 the loop below does not run, so a document of that layout without a payment type
    // goes straight to the default. From 4.00 on, payments that give no type are passed over until
    // one does.
    TpcnIndicadorPagamento ind = nfe.infNFe.Versao < 4 ? nfe.Ide.indPag : ipNenhum;
    for (int i = 0; ind == ipNenhum && nfe.infNFe.Versao >= 4 && i < nfe.pag.Count(); ++i)
        ind = nfe.pag.Items(i).indPag;
    return ind == ipNenhum ? ipVista : ind;
}

// The number of a code's text ("60" -> 60, "02" -> 2); 0 when it is no number.
int NumeroCodigo(const std::string& codigo) {
    // One character that is no digit discards what was read, so "4A" is 0 and not 4; the empty
    // text is 0 too. The text has to be short enough for an int, as fiscal codes are.
    int n = 0;
    for (char c : codigo) {
        if (c < '0' || c > '9') return 0;
        n = n * 10 + (c - '0');
    }
    return n;
}

// A field of a row of a working table.
Variant Valor(const TMemDataSet& ds, int linha, const char* campo) {
    // `linha` counts from 0 and the column has to be one the table defines; the index is not
    // checked here, as it is in Item.
    return ds.Row(linha)[size_t(ds.FieldIndex(campo))];
}

// A bar code the company's records may carry as their reference code.
bool CodigoBarrasUtil(const std::string& codigo) { return codigo.size() >= 8 && codigo.size() <= 13; }

// Several values of the XML as one parameter: they never hold this control character.
constexpr char kSeparador = '\x1f';

struct CampoTabela {
    const char* nome;
    TFieldType tipo;
};

// Starts from an empty definition, so the columns end up in the order of the list and nothing of
// an earlier layout stays.
void Define(TMemDataSet& ds, std::initializer_list<CampoTabela> campos) {
    ds.Clear();
    for (const auto& c : campos) ds.AddField(c.nome, c.tipo);
}

}  // namespace

// The tables get their columns before anything else, since the other methods look them up by name.
// The company's option is read once here: a change to it takes effect in the next instance, and
// without a value it counts as off.
TImportacaoNFeEntrada::TImportacaoNFeEntrada(int id_usuario) : id_usuario_nota(id_usuario) {
    CriaTabelas();
    bool opcao = false;
    BuscaValorBoolean(opcao, "select inserir_custos_impostos_importacao_nfe from empresas where emp_001=:emp_001",
                      {ProjetoAtual().iEmp}, "", false);
    inserir_custos_impostos_importacao_nfe = opcao;
}

// The column names are the contract between loading, the screen and the writing, which look them
// up as text; renaming one here means renaming it there. Tax codes are kept as integers, so "00"
// is held as 0 and "02" as 2. Columns the document does not fill stay null, and later steps tell
// null from 0.
void TImportacaoNFeEntrada::CriaTabelas() {
    using T = TFieldType;
    const T S = T::String, I = T::Integer, F = T::Float, D = T::DateTime, B = T::Boolean, M = T::Memo;
    Define(cdsNotaEntrada,
           {{"numero", I}, {"serie", I}, {"modelo", I}, {"data_emissao", D}, {"cfop", S}, {"natureza_operacao", S},
            {"chave_autorizacao", S}, {"info_complementar", M}, {"cnpj_destinatario", S}, {"valor_icms", F},
            {"valor_base_icms", F}, {"valor_icms_sub", F}, {"valor_base_icms_sub", F}, {"valor_frete", F},
            {"valor_seguro", F}, {"valor_ipi", F}, {"valor_despesas", F}, {"valor_desconto", F}, {"valor_total", F},
            {"valor_produtos", F}, {"valor_pis", F}, {"valor_cofins", F}, {"fornecedor_cnpj", S},
            {"fornecedor_razao", S}, {"fornecedor_nome_fantasia", S}, {"fornecedor_ie", S}, {"fornecedor_telefone", S},
            {"fornecedor_cep", S}, {"fornecedor_logradouro", S}, {"fornecedor_end_numero", S},
            {"fornecedor_end_complemento", S}, {"fornecedor_bairro", S}, {"fornecedor_cod_ibge", I},
            {"fornecedor_cidade", S}, {"fornecedor_uf", S}, {"transportador_cnpj", S}, {"transportador_razao", S},
            {"transportador_ie", S}, {"transportador_endereco", S}, {"transportador_cidade", S},
            {"transportador_uf", S}, {"transp_quantidade_volumes", I}, {"transp_numero_volumes", S},
            {"transp_especie", S}, {"transp_marca", S}, {"transp_peso_liquido", F}, {"transp_peso_bruto", F},
            {"transp_modalidade", I}, {"transp_placa", S}, {"transp_placa_uf", S}, {"transp_rntc", S},
            {"numero_fatura", S}, {"tipo_pagamento", I}, {"id_fornecedor_interno", I},
            {"id_transportador_interno", I}});
    Define(cdsNotaEntradaItem,
           {{"item", I}, {"codigo", S}, {"codigo_ean", S}, {"descricao", S}, {"ncm", S}, {"cfop", S},
            {"unidade", S}, {"quantidade", F}, {"valor_unitario", F}, {"valor_total", F}, {"valor_despesas", F},
            {"valor_seguro", F}, {"valor_desconto", F}, {"valor_frete", F}, {"cest", S},
            {"complemento_descricao", S}, {"icms_origem", I}, {"cst_icms", I}, {"csosn", I}, {"icms_aliq", F},
            {"icms_aliq_reducao", F}, {"valor_base_icms", F}, {"valor_icms", F}, {"mvast", F}, {"icms_aliq_sub", F},
            {"valor_base_icms_sub", F}, {"valor_icms_sub", F}, {"ipi_aliq", F}, {"valor_base_ipi", F},
            {"valor_ipi", F}, {"cst_pis", I}, {"cst_cofins", I}, {"pis_aliq", F}, {"cofins_aliq", F},
            {"valor_base_pis_cofins", F}, {"valor_pis", F}, {"valor_cofins", F}, {"valor_total_custo", F},
            {"tipo_item", S}, {"fracao", F}, {"qtde_frac", F}, {"vlr_frac", F}, {"valor_custo", F}, {"margem", F},
            {"valor_venda", F}, {"id_unidade", I}, {"id_categoria", I}, {"id_produto_interno", I},
            {"cod_ref_interno", S}, {"flag_encontrado", B}, {"flag_atualiza", B}});
    Define(cdsDocRef, {{"tipo_doc", S}, {"chave_nfe", S}, {"numero_ecf", I}, {"numero_cupom_ecf", I}});
    Define(cdsDuplicata, {{"numero_duplicata", S}, {"data_vencimento", D}, {"valor", F}});
    Define(cdsItensCadastrados, {{"item", I},
                                 {"tipo_item", S},
                                 {"codigo", S},
                                 {"codigo_ean", S},
                                 {"id_produto_interno", I},
                                 {"cod_ref_interno", S}});
}

// The rows go and the columns stay. The id of an earlier import is cleared with them, so that it
// is not taken for that of the next note, and so is the name of the cell last edited.
void TImportacaoNFeEntrada::EsvaziaTabelas() {
    for (TMemDataSet* t : {&cdsNotaEntrada, &cdsNotaEntradaItem, &cdsDocRef, &cdsDuplicata, &cdsItensCadastrados})
        t->EmptyDataSet();
    id_nota = 0;
    FFieldNameCol.clear();
}

Variant TImportacaoNFeEntrada::Item(int linha, const std::string& campo) const {
    const int f = cdsNotaEntradaItem.FieldIndex(campo);
    // Names arrive as text from the callers, and an unknown one would otherwise index outside the
    // row.
    if (f < 0) throw Exception("Campo da linha desconhecido: " + campo);
    return cdsNotaEntradaItem.Row(linha)[size_t(f)];
}

// The way to write a cell when its side effects are wanted. It first moves the table to the row,
// because SetValue writes to the current one. The category is written before it is checked, so an
// unknown one can be taken out again. Code that sets several related columns uses SetValue
// directly to avoid these effects.
void TImportacaoNFeEntrada::DefineItem(int linha, const std::string& campo, const Variant& valor) {
    cdsNotaEntradaItem.SetRecNo(linha);
    cdsNotaEntradaItem.SetValue(campo, valor);
    // A kind changed drops the record's reference code; a category changed is checked.
    if (campo == "tipo_item") cdsNotaEntradaItem.SetValue("cod_ref_interno", Null);
    if (campo == "id_categoria") VerificaCategoria(linha);
}

Variant TImportacaoNFeEntrada::Cabecalho(const std::string& campo) const {
    // Null without a loaded note, so callers can test for an empty value without asking first
    // whether something is loaded. With one, the header is the table's single row.
    return cdsNotaEntrada.IsEmpty() ? Variant(Null) : cdsNotaEntrada.Row(0)[size_t(cdsNotaEntrada.FieldIndex(campo))];
}

void TImportacaoNFeEntrada::DefineCabecalho(const std::string& campo, const Variant& valor) {
    if (cdsNotaEntrada.IsEmpty()) return;
    cdsNotaEntrada.SetRecNo(0);
    cdsNotaEntrada.SetValue(campo, valor);
}

// ---- Loading ----------------------------------------------------------------------------------

bool TImportacaoNFeEntrada::CarregarArquivo(const std::string& caminho) {
    std::error_code erro;
    // A missing path returns before the tables are emptied, so a note already loaded stays on the
    // screen.
    if (caminho.empty() || !std::filesystem::is_regular_file(caminho, erro)) return false;
    EsvaziaTabelas();
    try {
        // Larger than a text the reader takes: refused before it is read.
        ConfereTamanhoArquivoXml(caminho);
        // Only the first NFe of the file is taken. The same text feeds the model and, further
        // down, the signature check, which needs it as it was signed.
        const std::string nfe = PrimeiraNFe(LerBytesArquivo(caminho));
        TDAZaNFe componente;
        TNotasFiscais& notas = componente.NotasFiscais();
        notas.Clear();
        if (!notas.LoadFromString(nfe, false) || notas.Count() == 0)
            throw Exception("O arquivo não contém uma NF-e.");
        // The order matters from here on. Filling the tables also clears the result of earlier
        // checks, so the checks come after it; the supplier is sought before the products because
        // their lookup by supplier code needs its id.
        CarregarNFe(notas.Items(0).NFe());
        std::string cnpj_empresa;
        BuscaValorString(cnpj_empresa, "select coalesce(emp_004, '') from empresas where emp_001 = :emp",
                         {ProjetoAtual().iEmp}, "", false);
        conferencia_ = ConfereNFeEntrada(nfe, notas.Items(0).NFe(), cnpj_empresa);
        VerificaFornecedorTransportador();
        // With false, a line that finds nothing as its own kind is also tried as the other one.
        // The lines have just been loaded as products, so this is how compositions are recognised.
        VerificaProdutos(false);
    } catch (const EAbort&) {
        // An abort goes on to the caller without a message; other errors are shown and become
        // false. Either way the tables are emptied first, so half a note is not left to be edited.
        EsvaziaTabelas();
        throw;
    } catch (const std::exception& e) {
        EsvaziaTabelas();
        MessageBox(std::string("Não foi possível carregar este arquivo, certifique-se de que o XML é de uma nota válida!") +
                       kCRLF + "Detalhes do erro: " + kCRLF + e.what(),
                   kAtencao, DialogIcon::Warning);
        return false;
    }
    return true;
}

void TImportacaoNFeEntrada::CarregarNFe(const TNFe& nfe) {
    EsvaziaTabelas();
    // Left without a result until the document's checks have run. While it is empty,
    // btnImportarNFeClick has neither a refusal nor warnings to show.
    conferencia_.reset();
    // The issuer's regime by its order; the lines read it.
    regime_fornecedor = int(nfe.Emit.CRT);
    cdsNotaEntrada.Append();
    auto h = [this](const char* campo, const Variant& v) { cdsNotaEntrada.SetValue(campo, v); };
    const TICMSTot& t = nfe.Total.ICMSTot;
    h("cnpj_destinatario", nfe.Dest.CNPJCPF);
    h("numero", nfe.Ide.nNF);
    h("serie", nfe.Ide.serie);
    h("modelo", nfe.Ide.modelo);
    // Drops the "NFe" prefix and keeps at most 44 characters. An Id of three characters or fewer
    // gives an empty key, where a plain substr could throw.
    h("chave_autorizacao", nfe.infNFe.ID.size() > 3 ? nfe.infNFe.ID.substr(3, 44) : std::string());
    h("natureza_operacao", nfe.Ide.natOp);
    h("data_emissao", nfe.Ide.dEmi);
    h("valor_icms", t.vICMS);
    h("valor_base_icms", t.vBC);
    h("valor_base_icms_sub", t.vBCST);
    h("valor_icms_sub", t.vST);
    h("valor_produtos", t.vProd);
    h("valor_frete", t.vFrete);
    h("valor_seguro", t.vSeg);
    h("valor_desconto", t.vDesc);
    h("valor_despesas", t.vOutro);
    h("valor_ipi", t.vIPI);
    h("valor_pis", t.vPIS);
    h("valor_cofins", t.vCOFINS);
    h("valor_total", t.vNF);
    h("info_complementar", nfe.InfAdic.infCpl);
    const TEmit& e = nfe.Emit;
    h("fornecedor_cnpj", e.CNPJCPF);
    h("fornecedor_ie", e.IE);
    h("fornecedor_razao", e.xNome);
    h("fornecedor_nome_fantasia", e.xFant);
    h("fornecedor_telefone", e.EnderEmit.fone);
    // The model holds the CEP as a number, and 0 means none was given: the column gets empty text,
    // not "0".
    h("fornecedor_cep", e.EnderEmit.CEP ? IntToStr(e.EnderEmit.CEP) : std::string());
    h("fornecedor_logradouro", e.EnderEmit.xLgr);
    h("fornecedor_end_numero", e.EnderEmit.nro);
    h("fornecedor_end_complemento", e.EnderEmit.xCpl);
    h("fornecedor_bairro", e.EnderEmit.xBairro);
    h("fornecedor_cod_ibge", e.EnderEmit.cMun);
    h("fornecedor_cidade", e.EnderEmit.xMun);
    h("fornecedor_uf", e.EnderEmit.UF);
    const TTransp& tr = nfe.Transp;
    // Without a CNPJ or CPF the carrier's columns stay null. CadastrosPendentes then asks for no
    // carrier, and the invoice is written without one.
    if (!Trim(tr.Transporta.CNPJCPF).empty()) {
        h("transportador_ie", tr.Transporta.IE);
        h("transportador_razao", tr.Transporta.xNome);
        h("transportador_cnpj", tr.Transporta.CNPJCPF);
        h("transportador_endereco", tr.Transporta.xEnder);
        h("transportador_cidade", tr.Transporta.xMun);
        h("transportador_uf", tr.Transporta.UF);
    }
    // The header has room for one group of volumes, and the first of the document fills it.
    // Without volumes these columns stay null.
    if (tr.Vol.Count() > 0) {
        const TVolCollectionItem& v = tr.Vol.Items(0);
        h("transp_quantidade_volumes", v.qVol);
        h("transp_especie", v.esp);
        h("transp_marca", v.marca);
        h("transp_numero_volumes", v.nVol);
        h("transp_peso_liquido", v.pesoL);
        h("transp_peso_bruto", v.pesoB);
    }
    h("transp_modalidade", NumeroCodigo(ModalidadeFreteToStr(tr.modFrete)));
    h("numero_fatura", nfe.Cobr.Fat.nFat);
    h("tipo_pagamento", int(IndicadorPagamento(nfe)));
    // The header takes the CFOP of the first line; the lines keep their own, which may differ. A
    // document without lines gives empty text.
    h("cfop", nfe.Det.Count() > 0 ? nfe.Det.Items(0).Prod.CFOP : std::string());

    // The regimes of the Simples Nacional (CRT 1 and 4) give their items' ICMS by CSOSN; the others
    // by CST.
    const bool simples = nfe.Emit.CRT == crtSimplesNacional || nfe.Emit.CRT == crtMEI;
    for (int i = 0; i < nfe.Det.Count(); ++i) {
        const TDetCollectionItem& d = nfe.Det.Items(i);
        const TProd& p = d.Prod;
        const TICMS& icms = d.Imposto.ICMS;
        cdsNotaEntradaItem.Append();
        auto l = [this](const char* campo, const Variant& v) { cdsNotaEntradaItem.SetValue(campo, v); };
        l("item", p.nItem);
        l("codigo", p.cProd);
        // "SEM GTIN" is what an NF-e carries for a product without a bar code. The supplier's code
        // takes its place, and it is looked up as a bar code only when it has 8 to 13 characters.
        l("codigo_ean", Trim(p.cEAN) == "SEM GTIN" ? p.cProd : p.cEAN);
        // One unit of the supplier counts as one of the company's until a match or the operator
        // says otherwise.
        l("fracao", 1.0);
        l("descricao", p.xProd);
        l("ncm", p.NCM);
        l("cfop", p.CFOP);
        l("unidade", p.uCom);
        l("quantidade", p.qCom);
        l("valor_unitario", p.vUnCom);
        l("valor_despesas", p.vOutro);
        l("valor_frete", p.vFrete);
        l("valor_seguro", p.vSeg);
        l("valor_desconto", p.vDesc);
        l("cest", p.CEST);
        l("complemento_descricao", d.infAdProd);
        // Goods of 100.00 with a discount of 5.00 and other expenses of 2.50 give 97.50. Freight,
        // insurance and IPI stay out and keep their own columns.
        const double total = Cent(p.vProd - p.vDesc + p.vOutro);
        l("valor_total", total);
        l("icms_origem", int(icms.orig));
        l("icms_aliq", icms.pICMS);
        l("valor_icms", icms.vICMS);
        l("margem", 0.0);
        l("valor_venda", 0.0);
        if (simples) {
            // A line without a CSOSN is taken as 101. cst_icms stays null in this branch and is
            // written to the invoice as null.
            l("csosn", icms.CSOSN == csosnVazio ? 101 : NumeroCodigo(CSOSNIcmsToStr(icms.CSOSN)));
        } else {
            // The codes of the normal regime's table; any other value of the model reads as 00.
            const int cst = icms.CST <= cst90 ? NumeroCodigo(CSTIcmsToStr(icms.CST)) : 0;
            l("cst_icms", cst);
            // A line given by CST also gets a CSOSN: 10 and 60 become 500, the rest become 102.
            l("csosn", cst == 10 || cst == 60 ? 500 : 102);
        }
        const TPIS& pis = d.Imposto.PIS;
        const TCOFINS& cofins = d.Imposto.COFINS;
        // PIS and COFINS share one base column, filled from the PIS group; the rates and values
        // are kept apart.
        l("valor_base_pis_cofins", pis.vBC);
        l("pis_aliq", pis.pPIS);
        l("valor_pis", pis.vPIS);
        l("cst_pis", NumeroCodigo(CstPisToStr(pis.CST)));
        l("cofins_aliq", cofins.pCOFINS);
        l("valor_cofins", cofins.vCOFINS);
        l("cst_cofins", NumeroCodigo(CstCofinsToStr(cofins.CST)));
        l("valor_base_icms", icms.vBC);
        l("mvast", icms.pMVAST);
        l("valor_base_icms_sub", icms.vBCST);
        l("icms_aliq_sub", icms.pICMSST);
        l("valor_icms_sub", icms.vICMSST);
        l("icms_aliq_reducao", icms.pRedBC);
        l("valor_base_ipi", d.Imposto.IPI.vBC);
        l("ipi_aliq", d.Imposto.IPI.pIPI);
        l("valor_ipi", d.Imposto.IPI.vIPI);
        // With the company's option on, IPI and substitution tax become part of the cost: 97.50 +
        // 4.88 + 10.00 = 112.38. With it off the cost is the line's total, 97.50.
        l("valor_total_custo", inserir_custos_impostos_importacao_nfe
                                   ? RoundABNT(total + d.Imposto.IPI.vIPI + icms.vICMSST, 2)
                                   : total);
        // A new line has no record yet, will bring its record up to date on import and is taken as
        // a product ("M"). VerificaProdutos changes the kind to "C" when it finds a composition.
        l("flag_encontrado", false);
        l("flag_atualiza", true);
        l("tipo_item", std::string("M"));
        l("qtde_frac", p.qCom);
        // Comes last because it divides the total and the cost by the quantity, and the three are
        // set above.
        CalculaValoresFracao(cdsNotaEntradaItem.RecNo());
    }
    for (int i = 0; i < nfe.Ide.NFref.Count(); ++i) {
        const TNFrefCollectionItem& r = nfe.Ide.NFref.Items(i);
        // A reference by access key wins. A receipt of a fiscal printer is kept when both its
        // numbers are given, and references of other kinds leave no row.
        if (!Trim(r.refNFe).empty()) {
            cdsDocRef.Append();
            cdsDocRef.SetValue("tipo_doc", std::string("NFE"));
            cdsDocRef.SetValue("chave_nfe", r.refNFe);
        } else if (!r.RefECF.nECF.empty() && !r.RefECF.nCOO.empty()) {
            cdsDocRef.Append();
            cdsDocRef.SetValue("tipo_doc", std::string("ECF"));
            // For a receipt the key column holds the code of its model; the receipt has no access
            // key.
            cdsDocRef.SetValue("chave_nfe", ECFModRefToStr(r.RefECF.modelo));
            cdsDocRef.SetValue("numero_ecf", NumeroCodigo(Trim(r.RefECF.nECF)));
            cdsDocRef.SetValue("numero_cupom_ecf", NumeroCodigo(Trim(r.RefECF.nCOO)));
        }
    }
    for (int i = 0; i < nfe.Cobr.Dup.Count(); ++i) {
        const TDupCollectionItem& d = nfe.Cobr.Dup.Items(i);
        cdsDuplicata.Append();
        cdsDuplicata.SetValue("numero_duplicata", d.nDup);
        cdsDuplicata.SetValue("data_vencimento", d.dVenc);
        cdsDuplicata.SetValue("valor", d.vDup);
    }
    FFieldNameCol.clear();
}

// Finds the company's rows for the issuer and the carrier, both in the supplier table. It can be
// called again at will and is, after each registration, because the ids it leaves in the header
// are what products are linked by.
void TImportacaoNFeEntrada::VerificaFornecedorTransportador() {
    if (!Carregada()) return;
    auto busca = [](const std::string& cnpj) -> Variant {
        // A document without a carrier has no CNPJ to seek; null then means nothing to find and
        // nothing to link.
        if (Trim(cnpj).empty()) return Null;
        int id = 0;
        // The CNPJ's characters (its digits, or the letters of an alphanumeric one) as stored.
        if (!BuscaValorInteiro(id,
                               "select id_fornecedor from fornecedor where id_empresa = :emp and cnpj <> '' and"
                               " upper(regexp_replace(cnpj, '[^0-9A-Za-z]', '', 'g')) ="
                               " upper(regexp_replace(:cnpj, '[^0-9A-Za-z]', '', 'g')) order by id_fornecedor limit 1",
                               {ProjetoAtual().iEmp, cnpj}, "", false))
            return Null;
        return id;
    };
    // Written when nothing was found as well, so an id from an earlier lookup does not outlive its
    // row. Punctuation is ignored on both sides, so 12.345.678/0001-95 finds 12345678000195; of
    // several rows the lowest id wins.
    DefineCabecalho("id_fornecedor_interno", busca(Cabecalho("fornecedor_cnpj").AsString()));
    DefineCabecalho("id_transportador_interno", busca(Cabecalho("transportador_cnpj").AsString()));
}

// ---- Matching ---------------------------------------------------------------------------------

namespace {

// What the database knows of the supplier's codes and of the bar codes of a load, read at once.
struct Candidatos {
    // One record that a line may be matched with. `fracao` is how many of the company's units the
    // supplier's unit holds; `fracaog` is the record's own fraction, used when the link has none.
    struct Vinculo {
        TImportacaoNFeEntrada* dono = nullptr;
        int id = 0;
        std::string cod_ref, unidade;
        double margem = 0, fracao = 0, fracaog = 0;
        Variant id_unidade, id_categoria;
    };
    // By supplier code, the link rows in their order; by bar code, the first record.
    std::map<std::string, std::vector<Vinculo>> produtos, composicoes;
    std::map<std::string, Vinculo> produtosEan, composicoesEan;
};

// The separator is the character that the queries split on as chr(31). The set has removed
// repeated codes and sorted them, so a code used on ten lines is asked for once.
std::string Junta(const std::set<std::string>& valores) {
    std::string s;
    for (const auto& v : valores) {
        if (!s.empty()) s += kSeparador;
        s += v;
    }
    return s;
}

// Rows are appended in the order of the query. That order matters: the first row of a code
// supplies the record and the fallback fraction in VerificaProdutos.
void LeVinculos(TQuery& q, std::map<std::string, std::vector<Candidatos::Vinculo>>& destino) {
    for (q.First(); !q.Eof(); q.Next()) {
        Candidatos::Vinculo v;
        v.id = q.FieldByName("id").AsInteger();
        v.cod_ref = q.FieldByName("cod_ref").AsString();
        v.margem = q.FieldByName("margem").AsFloat();
        v.fracao = q.FieldByName("fracao").AsFloat();
        v.fracaog = q.FieldByName("fracaog").AsFloat();
        v.unidade = q.FieldByName("unidade").AsString();
        v.id_unidade = q.FieldByName("id_unidade").Value();
        v.id_categoria = q.FieldByName("id_categoria").Value();
        destino[q.FieldByName("codigo").AsString()].push_back(std::move(v));
    }
}

// Bar code rows carry no supplier unit, so `unidade` stays empty and `fracao` is the record's own.
// The reference code is the bar code itself, since that is the column searched.
void LeCodigosBarras(TQuery& q, std::map<std::string, Candidatos::Vinculo>& destino) {
    for (q.First(); !q.Eof(); q.Next()) {
        const std::string codigo = q.FieldByName("codigo").AsString();
        if (destino.count(codigo)) continue;  // the first record of that code
        Candidatos::Vinculo v;
        v.id = q.FieldByName("id").AsInteger();
        v.cod_ref = codigo;
        v.margem = q.FieldByName("margem").AsFloat();
        v.fracao = q.FieldByName("fracao").AsFloat();
        v.id_unidade = q.FieldByName("id_unidade").Value();
        v.id_categoria = q.FieldByName("id_categoria").Value();
        destino[codigo] = std::move(v);
    }
}

}  // namespace

// Gives the lines still without a record their match, first by the supplier's code and then by bar
// code. Lines already matched are passed over, so calling it again keeps what the operator chose.
// With ignora_preenchido the line's kind is respected; without it the other kind is tried as well.
void TImportacaoNFeEntrada::VerificaProdutos(bool ignora_preenchido) {
    if (!Carregada()) return;
    FFieldNameCol.clear();
    const int emp = ProjetoAtual().iEmp;
    const Variant fornecedor = Cabecalho("id_fornecedor_interno");
    std::set<std::string> codigos, barras;
    for (int i = 0; i < Linhas(); ++i) {
        if (Item(i, "flag_encontrado").AsBoolean()) continue;
        codigos.insert(Item(i, "codigo").AsString());
        const std::string ean = Item(i, "codigo_ean").AsString();
        if (CodigoBarrasUtil(ean)) barras.insert(ean);
    }
    // With no open line left there is nothing to ask the database.
    if (codigos.empty()) return;
    // The candidates of every line in four reads: a note of hundreds of lines is matched at once.
    Candidatos c;
    TQuery q;
    // Links belong to a supplier, so one not yet registered can have none; its lines can still be
    // matched by bar code.
    if (!fornecedor.IsEmpty()) {
        const std::string lista = Junta(codigos);
        // The link rows of a code come in the order of their units.
        AbreSQL(q,
                "select mf.codigo_fornecedor as codigo, m.mat_001 as id, m.mat_004 as cod_ref, m.mat_018 as margem,"
                " mf.fracao, mf.unidade, m.uni_001 as id_unidade, m.cat_001 as id_categoria, m.fracao as fracaog"
                " from materiais_fornecedor mf"
                " join materiais m on m.mat_001 = mf.id_material and m.emp_001 = mf.id_empresa"
                " where mf.id_fornecedor = :forn and mf.id_empresa = :emp"
                " and mf.codigo_fornecedor = any(string_to_array(:codigos, chr(31)))"
                " order by mf.codigo_fornecedor, mf.unidade",
                {fornecedor, emp, lista});
        // Copied out before the next AbreSQL uses the same query object for another result.
        LeVinculos(q, c.produtos);
        // Compositions have no margin or category of their own here. The zeros give this result
        // the same columns as the one for products, so LeVinculos can read both.
        AbreSQL(q,
                "select cf.codigo_fornecedor as codigo, co.id_composicao as id, co.codigo_ref as cod_ref,"
                " 0 as margem, cf.fracao, cf.unidade, co.id_unidade, 0 as id_categoria, co.fracao as fracaog"
                " from composicao_fornecedor cf"
                " join composicao co on co.id_composicao = cf.id_composicao and co.id_empresa = cf.id_empresa"
                " where cf.id_fornecedor = :forn and cf.id_empresa = :emp"
                " and cf.codigo_fornecedor = any(string_to_array(:codigos, chr(31)))"
                " order by cf.codigo_fornecedor, cf.unidade",
                {fornecedor, emp, lista});
        LeVinculos(q, c.composicoes);
    }
    if (!barras.empty()) {
        const std::string lista = Junta(barras);
        AbreSQL(q,
                "select mat_004 as codigo, mat_001 as id, mat_018 as margem, fracao, uni_001 as id_unidade,"
                " cat_001 as id_categoria from materiais"
                " where emp_001 = :emp and mat_004 = any(string_to_array(:codigos, chr(31))) order by mat_001",
                {emp, lista});
        LeCodigosBarras(q, c.produtosEan);
        AbreSQL(q,
                "select codigo_ref as codigo, id_composicao as id, 0 as margem, fracao, id_unidade,"
                " 0 as id_categoria from composicao"
                " where id_empresa = :emp and codigo_ref = any(string_to_array(:codigos, chr(31)))"
                " order by id_composicao",
                {emp, lista});
        LeCodigosBarras(q, c.composicoesEan);
    }

    for (int i = 0; i < Linhas(); ++i) {
        if (Item(i, "flag_encontrado").AsBoolean()) continue;
        const std::string codigo = Item(i, "codigo").AsString(), unidade = Item(i, "unidade").AsString();
        const std::string ean = Item(i, "codigo_ean").AsString();
        // One kind: by the supplier's link (its unit's fraction), else by bar code.
        auto tenta = [&](bool produto, Registro& r) {
            const auto& vinculos = produto ? c.produtos : c.composicoes;
            if (auto it = vinculos.find(codigo); it != vinculos.end() && !it->second.empty()) {
                const Candidatos::Vinculo& v = it->second.front();
                // The first link row gives the record, and its fraction is the fallback. With CX
                // at 12 and UN at 1, a line in UN takes 1 in the loop below, while a line in FD,
                // which has no link row, keeps the 12 of CX.
                r = {v.id, v.cod_ref, v.margem, v.fracao != 0 ? v.fracao : v.fracaog, v.id_unidade, v.id_categoria};
                for (const auto& u : it->second)
                    if (u.unidade == unidade) r.fracao = u.fracao;
                return true;
            }
            // Codes outside 8 to 13 characters are not looked up, so a short internal code cannot
            // be taken for a product's bar code.
            if (!CodigoBarrasUtil(ean)) return false;
            const auto& porEan = produto ? c.produtosEan : c.composicoesEan;
            auto it = porEan.find(ean);
            if (it == porEan.end()) return false;
            const Candidatos::Vinculo& v = it->second;
            r = {v.id, v.cod_ref, v.margem, v.fracao, v.id_unidade, v.id_categoria};
            return true;
        };
        // A line marked "C" starts with compositions, other lines with products. The supplier's
        // link and the bar code are both tried within one kind before the other kind is
        // considered.
        const bool produtoPrimeiro = Item(i, "tipo_item").AsString() != "C";
        Registro r;
        bool produto = produtoPrimeiro;
        bool achou = tenta(produto, r);
        if (!achou && !ignora_preenchido) {
            produto = !produtoPrimeiro;
            achou = tenta(produto, r);
        }
        if (!achou) {
            // The line may still carry the id and code of a record that no longer matches, so they
            // are removed and the line counts as pending.
            DesvinculaItem(i);
            continue;
        }
        // A fraction of 0 would not convert the quantity, so an automatic match treats it as 1.
        // EscolheRegistro keeps the 0 of a record picked by hand.
        if (r.fracao == 0) r.fracao = 1;
        Vincula(i, produto ? "M" : "C", r);
    }
}

void TImportacaoNFeEntrada::Vincula(int linha, const std::string& tipo_item, const Registro& r) {
    FFieldNameCol.clear();
    // Set before the other columns because DefineItem empties the reference code when the kind
    // changes; the other way round the code written below would be lost. An empty kind leaves the
    // line's own.
    if (!tipo_item.empty()) DefineItem(linha, "tipo_item", tipo_item);
    cdsNotaEntradaItem.SetRecNo(linha);
    cdsNotaEntradaItem.SetValue("id_produto_interno", r.id);
    cdsNotaEntradaItem.SetValue("cod_ref_interno", r.cod_ref);
    cdsNotaEntradaItem.SetValue("margem", r.margem);
    cdsNotaEntradaItem.SetValue("fracao", r.fracao);
    cdsNotaEntradaItem.SetValue("id_unidade", r.id_unidade);
    // Written directly, so the record's category does not bring up the message of
    // VerificaCategoria during a match.
    cdsNotaEntradaItem.SetValue("id_categoria", r.id_categoria);
    cdsNotaEntradaItem.SetValue("flag_encontrado", true);
    // The quantity goes first: it also renews the unit cost, from which the sale price is then
    // made.
    CalculaQtdeFracao(linha);
    CalculaPrecoVendaItem(linha);
}

// Takes the record off the line. Fraction, margin, price, unit and category stay as they are, so
// what the operator typed is not lost and can serve when the product is registered.
void TImportacaoNFeEntrada::DesvinculaItem(int linha) {
    cdsNotaEntradaItem.SetRecNo(linha);
    cdsNotaEntradaItem.SetValue("id_produto_interno", Null);
    cdsNotaEntradaItem.SetValue("cod_ref_interno", Null);
    FFieldNameCol.clear();
    cdsNotaEntradaItem.SetValue("flag_encontrado", false);
}

// Links the line to a record picked by its id, reading products or compositions by the line's
// kind. An id that the company does not have in that table unlinks the line and returns false.
bool TImportacaoNFeEntrada::EscolheRegistro(int linha, int id) {
    TQuery q;
    const bool produto = Item(linha, "tipo_item").AsString() == "M";
    const bool achou =
        produto ? AbreSQL(q,
                          "select mat_004 as codigo_ref, mat_018 as margem, fracao, uni_001 as id_unidade,"
                          " cat_001 as id_categoria from materiais where mat_001 = :id and emp_001 = :emp",
                          {id, ProjetoAtual().iEmp})
                : AbreSQL(q,
                          "select codigo_ref, 0 as margem, fracao, id_unidade, 0 as id_categoria from composicao"
                          " where id_composicao = :id and id_empresa = :emp",
                          {id, ProjetoAtual().iEmp});
    if (!achou) {
        DesvinculaItem(linha);
        return false;
    }
    // The record's own fraction, 0 included (the company's quantity is then the supplier's).
    Vincula(linha, "",
            {id, q.FieldByName("codigo_ref").AsString(), q.FieldByName("margem").AsFloat(),
             q.FieldByName("fracao").AsFloat(), q.FieldByName("id_unidade").Value(),
             q.FieldByName("id_categoria").Value()});
    return true;
}

// Opens the search on products or compositions, by the line's kind, limited to the company's
// records with status 4. The first column of both queries is the id that EscolheRegistro expects.
void TImportacaoNFeEntrada::acBuscaMaterialExecute(int linha) {
    if (linha < 0 || linha >= Linhas()) return;
    const std::string empresa = std::to_string(ProjetoAtual().iEmp);
    Variant v;
    const bool escolheu =
        Item(linha, "tipo_item").AsString() == "M"
            ? PesquisaRegistro(nullptr,
                               " SELECT MAT.MAT_001, MAT.MAT_004, MAT.MAT_003,  CAT.CAT_002,  UNI.UNI_002, MAT.MAT_008"
                               "  FROM MATERIAIS MAT  LEFT OUTER JOIN UNIDADES UNI ON (UNI.EMP_001 = MAT.EMP_001) AND"
                               " (UNI.UNI_001 = MAT.UNI_001)  LEFT OUTER JOIN CATEGORIA CAT ON (CAT.EMP_001 ="
                               " MAT.EMP_001) AND (CAT.CAT_001 = MAT.CAT_001)",
                               ArrayInt({1, 2, 3, 4, 5}),
                               ArrayStr({"Código", "Produto", "Categoria", "Unidade", "Preço"}), 0, 1,
                               " mat.sit_001=4 and MAT.emp_001=" + empresa, v)
            : PesquisaRegistro(nullptr,
                               " select c.id_composicao,   c.descricao,     u.uni_003,   c.valor_custo,  c.codigo_ref"
                               " from composicao c  join unidades u on u.uni_001=c.id_unidade and"
                               " u.emp_001=c.id_empresa ",
                               ArrayInt({0, 1, 2, 3, 4}),
                               ArrayStr({"Código", "Descrição", "Unidade", "Valor Custo", "Código referência"}), 0, 1,
                               " c.id_situacao=4 and c.id_empresa=" + empresa, v);
    // Leaving the search without a choice also takes away a record the line already had.
    if (!escolheu || v.IsEmpty()) {
        DesvinculaItem(linha);
        return;
    }
    EscolheRegistro(linha, v.AsInteger());
}

// The entry point for what the operator types. The edited column is noted first, and the branches
// below use it to recalculate its dependants alone: fraction leads to quantity and price, quantity
// to fraction, margin to price, price to margin. Since margin and price each follow from the
// other, recalculating both ways would overwrite the value just typed.
void TImportacaoNFeEntrada::EditaCelula(int linha, const std::string& campo, const Variant& valor) {
    if (linha < 0 || linha >= Linhas()) return;
    FFieldNameCol = UpperCase(campo);
    DefineItem(linha, campo, valor);
    if (campo == "fracao" && FFieldNameCol == "FRACAO") {
        CalculaQtdeFracao(linha);
        CalculaPrecoVendaItem(linha);
    } else if (campo == "qtde_frac" && FFieldNameCol == "QTDE_FRAC") {
        CalculaFracao(linha);
    } else if (campo == "margem" && FFieldNameCol == "MARGEM") {
        CalculaPrecoVendaItem(linha);
    } else if (campo == "valor_venda" && FFieldNameCol == "VALOR_VENDA") {
        CalculaMargemItem(linha);
    }
}

void TImportacaoNFeEntrada::mRepetirClick(int linha, const std::string& campo) {
    if (linha < 0 || linha >= Linhas()) return;
    // Unit, margin and kind make sense on many lines; a request to repeat another column is
    // ignored.
    if (campo != "id_unidade" && campo != "margem" && campo != "tipo_item") return;
    // Read before the loop, which moves the table's current row and rewrites this line as well.
    const Variant valor = Item(linha, campo);
    FFieldNameCol.clear();
    for (int i = 0; i < Linhas(); ++i) {
        // A kind copied over a matched line would no longer agree with its record: such lines keep
        // theirs.
        if (campo == "tipo_item" && Item(i, "flag_encontrado").AsBoolean()) continue;
        DefineItem(i, campo, valor);
    }
    // The loop left the table on the last line it wrote; this puts it back on the line the
    // operator is on.
    cdsNotaEntradaItem.SetRecNo(linha);
}

void TImportacaoNFeEntrada::btnAplicarMargemClick(int linha) {
    if (linha < 0 || linha >= Linhas()) return;
    const double margem = Item(linha, "margem").AsFloat();
    // A margin of 0 is not spread: it would set the sale price of each line to 0.
    if (margem == 0) return;
    FFieldNameCol.clear();
    for (int i = 0; i < Linhas(); ++i) {
        DefineItem(i, "margem", margem);
        // Recalculated line by line because the costs differ: at 50 %, a cost of 2.20 sells at
        // 3.30 and one of 4.00 at 6.00.
        CalculaPrecoVendaItem(i);
    }
}

void TImportacaoNFeEntrada::VerificaCategoria(int linha) {
    const Variant categoria = Item(linha, "id_categoria");
    // No category is a valid state, so null and 0 pass without a message.
    if (categoria.IsEmpty() || categoria.AsInteger() == 0) return;
    TQuery q;
    if (AbreSQL(q, "select cat_001, cat_002 from categoria where emp_001 =:emp_001 and sit_001=4 and cat_001=:codigo",
                {ProjetoAtual().iEmp, categoria.AsInteger()}))
        return;
    MessageBox("CATEGORIA NÃO CADASTRADA, POR FAVOR INFORMAR UMA CATEGORIA CADASTRADA", "ALTERTA",
               DialogIcon::Question);
    cdsNotaEntradaItem.SetRecNo(linha);
    // Written directly and not through DefineItem, which would call this check again.
    cdsNotaEntradaItem.SetValue("id_categoria", Null);
}

void TImportacaoNFeEntrada::acBuscacategoriaExecute(int linha) {
    if (linha < 0 || linha >= Linhas()) return;
    Variant v;
    if (PesquisaRegistro(nullptr, "select cat_001, cat_002,fn_situacoes(sit_001) from categoria ",
                         ArrayInt({0, 1, 2}), ArrayStr({"Código", "Descrição", "Situação"}), 0, 1,
                         " sit_001=4 and emp_001=" + std::to_string(ProjetoAtual().iEmp), v))
        DefineItem(linha, "id_categoria", v);
}

// Converts the supplier's quantity to the company's units: 10 boxes at a fraction of 12 are 120. A
// fraction of 0 or less leaves the 10 as they are. The values per unit are renewed at once because
// they divide by this quantity.
void TImportacaoNFeEntrada::CalculaQtdeFracao(int linha) {
    const double quantidade = Item(linha, "quantidade").AsFloat(), fracao = Item(linha, "fracao").AsFloat();
    cdsNotaEntradaItem.SetRecNo(linha);
    cdsNotaEntradaItem.SetValue("qtde_frac", fracao > 0 ? quantidade * fracao : quantidade);
    CalculaValoresFracao(linha);
}

// The way back, when the operator types the company's quantity: 120 for 10 boxes gives a fraction
// of 12. A supplier quantity of 0 gives 0 and not a division by zero.
void TImportacaoNFeEntrada::CalculaFracao(int linha) {
    const double quantidade = Item(linha, "quantidade").AsFloat();
    cdsNotaEntradaItem.SetRecNo(linha);
    cdsNotaEntradaItem.SetValue("fracao", quantidade != 0 ? Item(linha, "qtde_frac").AsFloat() / quantidade : 0.0);
    CalculaValoresFracao(linha);
}

// Spreads the line over the company's quantity. With 120 units, a total of 240.00 gives 2.00 each
// and a cost of 264.00 gives 2.20. A quantity of 0 gives 0 for both. The results are not rounded
// here.
void TImportacaoNFeEntrada::CalculaValoresFracao(int linha) {
    const double qtde = Item(linha, "qtde_frac").AsFloat();
    cdsNotaEntradaItem.SetRecNo(linha);
    cdsNotaEntradaItem.SetValue("vlr_frac", qtde != 0 ? Item(linha, "valor_total").AsFloat() / qtde : 0.0);
    cdsNotaEntradaItem.SetValue("valor_custo", qtde != 0 ? Item(linha, "valor_total_custo").AsFloat() / qtde : 0.0);
}

// Margin is a percentage on top of the cost: 2.20 at 50 gives 3.30. A margin of 0 or less gives a
// price of 0, meaning no price was set.
void TImportacaoNFeEntrada::CalculaPrecoVendaItem(int linha) {
    const double margem = Item(linha, "margem").AsFloat(), custo = Item(linha, "valor_custo").AsFloat();
    cdsNotaEntradaItem.SetRecNo(linha);
    cdsNotaEntradaItem.SetValue("valor_venda", margem > 0 ? custo * (1 + margem / 100) : 0.0);
}

// The inverse of CalculaPrecoVendaItem: a price of 3.30 over a cost of 2.20 is a margin of 50. A
// price below the cost, or a line without cost, gives 0, so margins derived here are not negative.
void TImportacaoNFeEntrada::CalculaMargemItem(int linha) {
    const double venda = Item(linha, "valor_venda").AsFloat(), custo = Item(linha, "valor_custo").AsFloat();
    cdsNotaEntradaItem.SetRecNo(linha);
    cdsNotaEntradaItem.SetValue("margem", venda >= custo && custo > 0 ? (venda / custo - 1) * 100 : 0.0);
}

// ---- Registering ------------------------------------------------------------------------------

template <class F>
void TImportacaoNFeEntrada::Transacao(F&& escrita) {
    // The writes change these tables as they go, with new ids and lines marked as found. The
    // copies let a failure take the screen back to the state the database is left in; otherwise
    // lines would point to records that were not kept. The referenced documents and instalments
    // are only read by the writes and need no copy.
    const TMemDataSet cabecalho = cdsNotaEntrada, itens = cdsNotaEntradaItem, cadastrados = cdsItensCadastrados;
    try {
        TTransacao t;
        escrita();
        t.Commit();
    } catch (...) {
        cdsNotaEntrada = cabecalho;
        cdsNotaEntradaItem = itens;
        cdsItensCadastrados = cadastrados;
        // Thrown on so that the caller does not reach its success message.
        throw;
    }
}

// Looks everything up again before answering, because records may have been registered since the
// load, here or on another workstation. The three flags tell the caller what is missing; the
// result is true when at least one is. The line's kind is respected, as the operator may have set
// it.
bool TImportacaoNFeEntrada::CadastrosPendentes(bool& flag_fornecedor, bool& flag_transportador, bool& flag_produtos) {
    VerificaFornecedorTransportador();
    VerificaProdutos(true);
    flag_fornecedor = Cabecalho("id_fornecedor_interno").IsEmpty();
    // A carrier is missing only when the document names one.
    flag_transportador = !Trim(Cabecalho("transportador_cnpj").AsString()).empty() &&
                         Cabecalho("id_transportador_interno").IsEmpty();
    flag_produtos = false;
    for (int i = 0; i < Linhas(); ++i) flag_produtos = flag_produtos || !Item(i, "flag_encontrado").AsBoolean();
    return flag_fornecedor || flag_transportador || flag_produtos;
}

void TImportacaoNFeEntrada::btImportarCadastrosClick() {
    if (!Carregada()) return;
    bool fornecedor = false, transportador = false, produtos = false;
    if (!CadastrosPendentes(fornecedor, transportador, produtos)) {
        Aviso("Todos os dados de fornecedor e produtos já encontram-se no banco de dados!");
        return;
    }
    if (Pergunta("Confirma a importação dos dados de fornecedor e produtos desta nota?")) {
        // Supplier and products go in one transaction: a product that fails takes the new supplier
        // back with it.
        Transacao([&] {
            if (fornecedor || transportador) {
                ImportaFornecedorTransportador();
                // Reads back the id of the supplier just registered; ImportaProdutos links the new
                // records to it.
                VerificaFornecedorTransportador();
            }
            Ponto(11);
            if (produtos) ImportaProdutos();
            Ponto(12);
        });
    }
    // Runs after a "no" as well. The tables then show what the database holds, including records
    // that turned up meanwhile.
    VerificaFornecedorTransportador();
    VerificaProdutos(true);
}

// Registers the issuer and the carrier that the header has no id for. It leaves the header as it
// is, so callers run VerificaFornecedorTransportador afterwards to pick up the new ids. It has to
// run inside a transaction, since its locks last as long as the transaction does.
void TImportacaoNFeEntrada::ImportaFornecedorTransportador() {
    const int emp = ProjetoAtual().iEmp;
    auto cnpjDe = [](const Variant& v) { return UpperCase(Trim(v.AsString())); };
    // A supplier registered once per company and CNPJ, whichever workstation asks at the same time.
    auto registra = [&](const std::string& cnpj, const ValoresColunas& colunas) {
        // Workstations registering the same CNPJ queue here until the first one's transaction
        // ends. The key joins company and CNPJ, such as "1/12345678000195", so other suppliers are
        // not held up.
        ExecutaSQLParametros("select pg_advisory_xact_lock(hashtext('fornecedor'), hashtext(:chave))",
                             VariantArray{IntToStr(emp) + "/" + cnpj});
        int existente = 0;
        // Asked again under the lock: the supplier may have been registered while this one waited,
        // and then its row serves.
        if (BuscaValorInteiro(existente,
                              "select id_fornecedor from fornecedor where id_empresa = :emp and"
                              " upper(regexp_replace(cnpj, '[^0-9A-Za-z]', '', 'g')) ="
                              " upper(regexp_replace(:cnpj, '[^0-9A-Za-z]', '', 'g')) limit 1",
                              {emp, cnpj}, "", false))
            return;
        InsereComProximoId(ConexaoPadrao(), "fornecedor", "id_fornecedor", {{"id_empresa", emp}}, colunas);
    };
    const std::string cnpjFornecedor = cnpjDe(Cabecalho("fornecedor_cnpj"));
    if (Cabecalho("id_fornecedor_interno").IsEmpty() && !cnpjFornecedor.empty()) {
        Variant cidade = Null;
        const std::string ibge = IntToStr(Cabecalho("fornecedor_cod_ibge").AsInteger());
        // The city is found by its IBGE code, comparing digits only. When none matches, the
        // supplier is registered without a city id, but with the city's name as text.
        BuscaValorVariant(cidade, "select cid_001 from cidades where regexp_replace(cid_003, '[^0-9]', '', 'g') = :ibge",
                          {ibge}, "", false);
        const std::string razao = Corta(Cabecalho("fornecedor_razao").AsString(), 100);
        const std::string fantasia = Corta(Cabecalho("fornecedor_nome_fantasia").AsString(), 100);
        // A supplier without a trade name gets its legal name there. Texts are cut to the widths
        // given so that a long one does not make the insert fail.
        registra(cnpjFornecedor,
                 {{"nome_fantasia", Trim(fantasia).empty() ? razao : fantasia},
                  {"id_cidade", cidade.IsEmpty() ? Variant(Null) : cidade},
                  {"razao_social", razao},
                  {"id_usuario_cadastro", id_usuario_nota},
                  {"endereco_logradouro", Corta(Cabecalho("fornecedor_logradouro").AsString(), 100)},
                  {"endereco_numero", Corta(Cabecalho("fornecedor_end_numero").AsString(), 20)},
                  {"endereco_bairro", Corta(Cabecalho("fornecedor_bairro").AsString(), 100)},
                  {"endereco_cidade", Corta(Cabecalho("fornecedor_cidade").AsString(), 100)},
                  {"endereco_uf", Corta(Cabecalho("fornecedor_uf").AsString(), 2)},
                  {"endereco_cep", Corta(Cabecalho("fornecedor_cep").AsString(), 9)},
                  {"id_situacao", 4},
                  {"endereco_complemento", Corta(Cabecalho("fornecedor_end_complemento").AsString(), 100)},
                  {"telefone1", Corta(Cabecalho("fornecedor_telefone").AsString(), 20)},
                  {"cnpj", Corta(cnpjFornecedor, 14)},
                  {"tipo_pessoa", std::string("J")},
                  {"codigo_ibge", ibge},
                  {"inscricao_estadual", Corta(Cabecalho("fornecedor_ie").AsString(), 20)},
                  {"observacoes", std::string(kObservacaoFornecedor)}});
    }
    // A carrier that is the supplier itself is the row just found or registered.
    const std::string cnpjTransportador = cnpjDe(Cabecalho("transportador_cnpj"));
    if (Cabecalho("id_transportador_interno").IsEmpty() && !cnpjTransportador.empty() &&
        cnpjTransportador != cnpjFornecedor) {
        Variant cidade = Null, ibge = Null;
        TQuery q;
        // The document gives the carrier's city by name and state, without a code, so both the id
        // and the IBGE code come from this lookup. An unknown city leaves both null.
        if (AbreSQL(q,
                    " select c.cid_003 as cod_ibge, c.cid_001 as id_cidade from  cidades c  join estados e on"
                    "  c.est_001=e.est_001  where upper(e.est_003)=upper(:uf) and upper(c.cid_002)=upper(:cidade)"
                    " order by c.cid_001",
                    {Cabecalho("transportador_uf").AsString(), Cabecalho("transportador_cidade").AsString()})) {
            cidade = q.FieldByName("id_cidade").Value();
            ibge = q.FieldByName("cod_ibge").Value();
        }
        const std::string razao = Corta(Cabecalho("transportador_razao").AsString(), 100);
        registra(cnpjTransportador, {{"nome_fantasia", razao},
                                     {"id_cidade", cidade},
                                     {"razao_social", razao},
                                     {"id_usuario_cadastro", id_usuario_nota},
                                     {"endereco_logradouro", Corta(Cabecalho("transportador_endereco").AsString(), 100)},
                                     {"endereco_cidade", Corta(Cabecalho("transportador_cidade").AsString(), 100)},
                                     {"endereco_uf", Corta(Cabecalho("transportador_uf").AsString(), 2)},
                                     {"id_situacao", 4},
                                     {"cnpj", Corta(cnpjTransportador, 14)},
                                     {"tipo_pessoa", std::string("J")},
                                     {"codigo_ibge", ibge},
                                     {"inscricao_estadual", Corta(Cabecalho("transportador_ie").AsString(), 20)},
                                     {"observacoes", std::string(kObservacaoFornecedor)}});
    }
}

// Registers the lines still without a record, in the order of the note. The supplier has to be in
// the header by now, because each new record is linked to it.
void TImportacaoNFeEntrada::ImportaProdutos() {
    for (int i = 0; i < Linhas(); ++i) {
        if (Item(i, "flag_encontrado").AsBoolean()) continue;
        const std::string tipo = Item(i, "tipo_item").AsString(), codigo = Item(i, "codigo").AsString();
        const std::string ean = Item(i, "codigo_ean").AsString();
        // A record registered from an earlier line of this load with the same code (or bar code)
        // serves this one too; only the first line brings it up to date.
        bool reaproveitado = false;
        for (int j = 0; j < cdsItensCadastrados.RecordCount() && !reaproveitado; ++j) {
            auto campo = [&](const char* c) { return Valor(cdsItensCadastrados, j, c); };
            // The same code under the other kind is another record: a product and a composition
            // are not shared.
            if (campo("tipo_item").AsString() != tipo) continue;
            if (campo("codigo").AsString() == codigo || (!Trim(ean).empty() && campo("codigo_ean").AsString() == ean)) {
                cdsNotaEntradaItem.SetRecNo(i);
                cdsNotaEntradaItem.SetValue("id_produto_interno", campo("id_produto_interno"));
                cdsNotaEntradaItem.SetValue("cod_ref_interno", campo("cod_ref_interno"));
                cdsNotaEntradaItem.SetValue("flag_encontrado", true);
                cdsNotaEntradaItem.SetValue("flag_atualiza", false);
                reaproveitado = true;
            }
        }
        if (reaproveitado) continue;
        if (tipo == "M") CadastraProduto(i);
        else CadastraComposicao(i);
    }
}

namespace {

// The reference code of a new record: the line's bar code when it is one, else the new id.
std::string CodigoReferencia(const std::string& ean, int64_t id) { return CodigoBarrasUtil(ean) ? ean : IntToStr(int(id)); }

}  // namespace

// Marks the line as matched and remembers the record for later lines of the same load;
// ImportaProdutos searches that list. Called after the record's own commit, so that a failed
// insert leaves no mark.
void TImportacaoNFeEntrada::Cadastrada(int linha, const std::string& tipo_item, int id, const std::string& referencia) {
    cdsNotaEntradaItem.SetRecNo(linha);
    cdsNotaEntradaItem.SetValue("id_produto_interno", id);
    cdsNotaEntradaItem.SetValue("cod_ref_interno", referencia);
    cdsNotaEntradaItem.SetValue("flag_encontrado", true);
    cdsItensCadastrados.Append();
    cdsItensCadastrados.SetValue("item", Item(linha, "item"));
    cdsItensCadastrados.SetValue("tipo_item", tipo_item);
    cdsItensCadastrados.SetValue("codigo", Item(linha, "codigo"));
    cdsItensCadastrados.SetValue("codigo_ean", Item(linha, "codigo_ean"));
    cdsItensCadastrados.SetValue("id_produto_interno", id);
    cdsItensCadastrados.SetValue("cod_ref_interno", referencia);
}

void TImportacaoNFeEntrada::CadastraProduto(int linha) {
    const int emp = ProjetoAtual().iEmp;
    TTransacao t;
    // Taken inside the transaction that inserts the product, so the number and the row using it
    // belong together.
    const int id = int(ProximoIdBloqueado(ConexaoPadrao(), "materiais", "mat_001", {{"emp_001", emp}}));
    Variant unidade = Item(linha, "id_unidade");
    // A unit chosen on the screen wins. Otherwise it comes from the abbreviation in the document
    // and is registered if the company lacks it.
    if (unidade.IsEmpty() || unidade.AsInteger() == 0) unidade = ObtemUnidade(Item(linha, "unidade").AsString());
    Variant categoria = Item(linha, "id_categoria");
    if (categoria.IsEmpty() || categoria.AsInteger() == 0) {
        // Without a category on the line, the company's lowest-numbered one with status 4 is used;
        // it stays 0 when there is none.
        int primeira = 0;
        BuscaValorInteiro(primeira, "select cat_001 from categoria where emp_001=:emp and sit_001=4 order by cat_001 limit 1",
                          {emp}, "", false);
        categoria = primeira;
    }
    // The supplier's regime picks the codes the product is sold with: under the normal regime
    // 5405, 60 and 500, otherwise 5102, 0 and 102.
    const bool normal = regime_fornecedor == int(crtRegimeNormal);
    const std::string referencia = CodigoReferencia(Item(linha, "codigo_ean").AsString(), id);
    const Variant fornecedor = Cabecalho("id_fornecedor_interno");
    // The sale price goes to two columns, mat_008 and valor_tabela2, rounded to cents in both,
    // while the cost is stored unrounded. A blank NCM or CEST is stored as null.
    ExecutaSQLParametros(
        " INSERT INTO materiais  (mat_001, emp_001, mat_003, mat_004, uni_001, mat_008, mtp_001, mat_009, usu_001_1,"
        " usu_001_2, dat_001_1, dat_001_2, mat_006, mat_012, cat_001, mat_021, orm_codigo, cfop_consumidor, icms,"
        " cst_consumidor, pis, cofins, pis_codigo_saida, cof_codigo_saida, ncm, cso_codigo, tipo_producao,"
        " valor_tabela2, cest, sit_001, mat_018, id_fornecedor, id_setor, fracao) VALUES  (:mat_001, :id_empresa,"
        " :descricao, :cod_ref, :id_unidade, :valor_venda, 1, 1, :id_usuario, null, localtimestamp, null, 0.00,"
        " :valor_custo, :id_categoria, 0, :origem_material, :cfop_consumidor, :icms, :cst_consumidor, :pis, :cofins,"
        " :pis_codigo_saida, :cof_codigo_saida, :ncm, :csosn, 'T', :valor_venda2, :cest, 4, :margem, :id_fornecedor,"
        " 1, :fracao)",
        {id, emp, Corta(Item(linha, "descricao").AsString(), 100), referencia, unidade,
         RoundHalfEven(Item(linha, "valor_venda").AsFloat(), 2), id_usuario_nota, Item(linha, "valor_custo").AsFloat(),
         categoria, Item(linha, "icms_origem").AsInteger(), std::string(normal ? "5405" : "5102"),
         Item(linha, "icms_aliq").AsFloat(), normal ? 60 : 0, Item(linha, "pis_aliq").AsFloat(),
         Item(linha, "cofins_aliq").AsFloat(), 49, 49, TextoOuNulo(Item(linha, "ncm").AsString()), normal ? 500 : 102,
         RoundHalfEven(Item(linha, "valor_venda").AsFloat(), 2), TextoOuNulo(Item(linha, "cest").AsString()),
         Item(linha, "margem").AsFloat(), IdOuNulo(fornecedor), Item(linha, "fracao").AsFloat()});
    // This link lets the next note of the same supplier find the product by the supplier's code.
    // It is written before the commit, so a product is not left without it.
    VinculaProdutoFornecedor(id, fornecedor.AsInteger(), Item(linha, "unidade").AsString(),
                             Item(linha, "fracao").AsFloat(), Item(linha, "codigo").AsString());
    t.Commit();
    Cadastrada(linha, "M", id, referencia);
}

void TImportacaoNFeEntrada::CadastraComposicao(int linha) {
    const int emp = ProjetoAtual().iEmp;
    TTransacao t;
    const int id = int(ProximoIdBloqueado(ConexaoPadrao(), "composicao", "id_composicao", {{"id_empresa", emp}}));
    // Registered on the spot when the company has no unit with this abbreviation.
    const int unidade = ObtemUnidade(Item(linha, "unidade").AsString());
    const double fracao = Item(linha, "fracao").AsFloat(), qtde = Item(linha, "qtde_frac").AsFloat();
    // With the option on, a total of 240.00 plus 12.00 of IPI and 12.00 of substitution tax over
    // 120 units gives 2.20. With it off, the supplier's unit price of 24.00 over a fraction of 12
    // gives 2.00. A divisor of 0 gives a cost of 0.
    const double custo =
        inserir_custos_impostos_importacao_nfe
            ? RoundABNT(qtde != 0 ? (Item(linha, "valor_total").AsFloat() + Item(linha, "valor_ipi").AsFloat() +
                                     Item(linha, "valor_icms_sub").AsFloat()) / qtde
                                  : 0.0,
                        2)
            : RoundABNT(fracao != 0 ? Item(linha, "valor_unitario").AsFloat() / fracao : 0.0, 2);
    const std::string referencia = CodigoReferencia(Item(linha, "codigo_ean").AsString(), id);
    ExecutaSQLParametros(
        "insert into composicao (id_composicao, descricao, valor_custo, estoque_minimo, id_situacao, id_empresa,"
        " id_unidade, codigo_ref, fracao, id_setor) values (:id, :descricao, :custo, 0, 4, :emp, :unidade, :ref,"
        " :fracao, 1)",
        {id, Corta(Item(linha, "descricao").AsString(), 120), custo, emp, unidade, referencia, fracao});
    const Variant fornecedor = Cabecalho("id_fornecedor_interno");
    // Links the composition to the supplier's code and unit, within the same transaction as the
    // composition itself.
    VinculaComposicaoFornecedor(id, fornecedor.AsInteger(), Item(linha, "unidade").AsString(), fracao,
                                Item(linha, "codigo").AsString());
    t.Commit();
    Cadastrada(linha, "C", id, referencia);
}

// Returns the id of the company's unit with this abbreviation, registering it when there is none.
// Spaces and case are ignored, so " cx" finds CX, and of several the lowest id is used.
int TImportacaoNFeEntrada::ObtemUnidade(const std::string& unidade) {
    const int emp = ProjetoAtual().iEmp;
    const std::string sigla = AnsiUpperCase(Trim(unidade));
    auto busca = [&] {
        int id = 0;
        return BuscaValorInteiro(id,
                                 "select uni_001 from unidades where upper(uni_003)=upper(:sigla) and emp_001=:emp"
                                 " order by uni_001 limit 1",
                                 {sigla, emp}, "", false)
                   ? id
                   : 0;
    };
    // The usual case ends here, without a lock or a transaction of its own.
    if (const int id = busca()) return id;
    // One unit per abbreviation, whichever workstation registers it first.
    TTransacao t;
    ExecutaSQLParametros("select pg_advisory_xact_lock(hashtext('unidades'), hashtext(:chave))",
                         VariantArray{IntToStr(emp) + "/" + sigla});
    // The second look is needed: another workstation may have registered the unit between the
    // first look and the lock.
    int id = busca();
    if (!id)
        id = int(InsereComProximoId(ConexaoPadrao(), "unidades", "uni_001", {{"emp_001", emp}},
                                    {{"uni_002", sigla},
                                     {"uni_003", sigla},
                                     {"sit_001", 4},
                                     {"usu_001_1", id_usuario_nota},
                                     {"dat_001_1", DataHoraServidor()}}));
    t.Commit();
    return id;
}

// A link that conflicts with an existing one is left out without an error, so a fraction already
// agreed for a supplier's code stays as it was.
void TImportacaoNFeEntrada::VinculaProdutoFornecedor(int id_material, int id_fornecedor, const std::string& unidade,
                                                     double fracao, const std::string& codigo) {
    ExecutaSQLParametros("insert into materiais_fornecedor (id_material, id_empresa, id_fornecedor, codigo_fornecedor,"
                         " fracao, unidade) values (:id, :emp, :forn, :codigo, :fracao, :unidade) on conflict do nothing",
                         {id_material, ProjetoAtual().iEmp, id_fornecedor, codigo, fracao, unidade});
}

// The counterpart for compositions, with the same rule: an existing link stays unchanged.
void TImportacaoNFeEntrada::VinculaComposicaoFornecedor(int id_composicao, int id_fornecedor,
                                                        const std::string& unidade, double fracao,
                                                        const std::string& codigo) {
    ExecutaSQLParametros("insert into composicao_fornecedor (id_composicao, id_empresa, id_fornecedor,"
                         " codigo_fornecedor, fracao, unidade) values (:id, :emp, :forn, :codigo, :fracao, :unidade)"
                         " on conflict do nothing",
                         {id_composicao, ProjetoAtual().iEmp, id_fornecedor, codigo, fracao, unidade});
}

// Registers the record of one line, and the supplier before it when that is missing. A line that
// is already matched is left alone, so a second click does not register it twice.
void TImportacaoNFeEntrada::mCadastrarClick(int linha) {
    if (linha < 0 || linha >= Linhas() || Item(linha, "flag_encontrado").AsBoolean()) return;
    ComPrefixoErro("Error: ", [&] {
        const bool semFornecedor = Cabecalho("id_fornecedor_interno").IsEmpty();
        const bool semTransportador = !Trim(Cabecalho("transportador_cnpj").AsString()).empty() &&
                                      Cabecalho("id_transportador_interno").IsEmpty();
        // One question covers both the supplier and the carrier. Without the supplier the record
        // could not be linked, so a "no" ends the operation with nothing written.
        if ((semFornecedor || semTransportador) &&
            !Pergunta(std::string("Fornecedor ainda não importado!") + kCRLF +
                      " Confirma a importação dos dados do fornecedor?")) {
            Aviso(std::string("Impossivél continuar sem os dados do fornecedor!") + kCRLF + "Operação cancelada.");
            return;
        }
        Transacao([&] {
            if (semFornecedor || semTransportador) {
                ImportaFornecedorTransportador();
                // The new supplier id has to be in the header before the record is registered, as
                // the link is made with it.
                VerificaFornecedorTransportador();
            }
            Ponto(11);
            // Kinds other than "M" are registered as compositions, the same split that the writing
            // of the invoice makes.
            if (Item(linha, "tipo_item").AsString() == "M") CadastraProduto(linha);
            else CadastraComposicao(linha);
            Ponto(12);
        });
    });
}

// ---- Writing the invoice ----------------------------------------------------------------------

double TImportacaoNFeEntrada::CustoUnitario(int linha) const {
    // The cost per company unit that goes to the invoice line and to the record. It is worked out
    // again from the line's values and not taken from the valor_custo cell.
    const double qtde = Item(linha, "qtde_frac").AsFloat();
    if (qtde == 0) return 0;
    // With the option on it is rounded to cents: 100.00 plus 5.00 of IPI over 3 units is 35.00.
    // With it off it keeps its decimals, and 100.00 over 3 stays 33.333...
    if (inserir_custos_impostos_importacao_nfe)
        return RoundABNT((Item(linha, "valor_total").AsFloat() + Item(linha, "valor_ipi").AsFloat() +
                          Item(linha, "valor_icms_sub").AsFloat()) / qtde,
                         2);
    return Item(linha, "valor_total").AsFloat() / qtde;
}

// Writes the loaded note as an incoming invoice. The conditions come first: a note loaded, no
// refusal by the document's checks, no missing registers, no earlier import, and then the
// operator's confirmations. Up to that point the database is only read. False means that nothing
// was written.
bool TImportacaoNFeEntrada::btnImportarNFeClick() {
    if (!Carregada()) {
        Aviso("Nenhuma nota selecionada para importar!");
        return false;
    }
    if (conferencia_ && !conferencia_->recusa.empty()) {
        Aviso("Esta nota não pode ser importada!" + std::string(kCRLF) + conferencia_->recusa, DialogIcon::Warning);
        return false;
    }
    bool fornecedor = false, transportador = false, produtos = false;
    if (CadastrosPendentes(fornecedor, transportador, produtos)) {
        std::string texto = std::string("Impossível fazer a importação!") + kCRLF;
        if (fornecedor) texto += std::string("Fornecedor não encontrado no cadastro!") + kCRLF;
        if (transportador) texto += std::string("Transportador não encontrado no cadastro!") + kCRLF;
        if (produtos)
            texto += std::string("Produto(s) não encontrado(s) no cadastro! Faça a importação dos cadastros ou "
                                 "selecione os registros correspondentes para cada item!") +
                     kCRLF;
        Aviso(texto);
        return false;
    }
    const int emp = ProjetoAtual().iEmp;
    const int id_fornecedor = Cabecalho("id_fornecedor_interno").AsInteger();
    const int numero = Cabecalho("numero").AsInteger(), serie = Cabecalho("serie").AsInteger();
    const int modelo = Cabecalho("modelo").AsInteger();
    // A supplier may start its numbering again, so the same number in another year is another
    // note.
    const int ano = DecodeDateTime(Cabecalho("data_emissao").AsDateTime()).Year;
    const std::string chave = SomenteNumeros(Cabecalho("chave_autorizacao").AsString());
    // The company's own invoices only: the same access key is the same document, and so is the same
    // supplier's number, series and model issued in the same year (a row kept without its model
    // counts for any model).
    auto duplicada = [&] {
        bool existe = false;
        // The empty-key test keeps notes without an access key from all counting as the same one.
        // The key and the model are passed twice because each has two placeholders, and stored
        // keys are compared by their digits.
        BuscaValorBoolean(existe,
                          "select exists (select 1 from nota_entrada where id_empresa = :emp and ((:chave <> '' and"
                          " regexp_replace(coalesce(chave_autorizacao, ''), '[^0-9]', '', 'g') = :chave2) or"
                          " (id_fornecedor = :forn and numero = :numero and serie = :serie and"
                          " date_part('year', data_emissao) = :ano and coalesce(modelo, :modelo) = :modelo2)))",
                          {emp, chave, chave, id_fornecedor, numero, serie, ano, modelo, modelo}, "", false);
        return existe;
    };
    // Asked before the confirmations, so the operator does not answer questions about a note that
    // cannot be imported.
    if (duplicada()) {
        Aviso("Esta nota já foi cadastrada!");
        return false;
    }
    // What the document's checks found that only the operator may accept, each asked on its own.
    if (conferencia_)
        for (const std::string& aviso : conferencia_->avisos)
            if (!Pergunta(aviso + kCRLF + "Deseja importar esta nota mesmo assim?")) return false;
    if (!Pergunta("Confirma a importação desta nota?")) return false;

    // Set inside the transaction and told after it, so the message box does not keep the lock
    // while it waits for the operator.
    bool repetida = false;
    Transacao([&] {
        // One workstation at a time imports a supplier's number: the second finds the first's.
        ExecutaSQLParametros("select pg_advisory_xact_lock(hashtext('nota_entrada'), hashtext(:chave))",
                             VariantArray{IntToStr(emp) + "/" + IntToStr(id_fornecedor) + "/" + IntToStr(numero)});
        // The first check ran without the lock and before the questions, so another workstation
        // may have imported the note meanwhile. Returning here ends the transaction with nothing
        // written.
        if (duplicada()) {
            repetida = true;
            return;
        }
        auto h = [this](const char* c) { return Cabecalho(c); };
        auto texto = [&](const char* c, size_t largura) { return TextoOuNulo(Corta(h(c).AsString(), largura)); };
        TQuery q;
        // The header is written with status 0, its money values rounded to cents and its issue
        // date without the time. The entry date is the database's own clock. An absent carrier,
        // volume count or model becomes null.
        AbreSQL(q,
                "INSERT INTO nota_entrada (id_empresa, id_fornecedor, id_usuario, id_situacao, numero, data_emissao,"
                " cfop, serie, valor_icms, valor_base_icms, valor_icms_sub, valor_base_icms_sub, valor_frete,"
                " valor_seguro, valor_ipi, valor_despesas, valor_desconto, valor_total, valor_produtos, valor_pis,"
                " valor_cofins, chave_autorizacao, info_complementar, numero_fatura, tipo_pagamento,"
                " id_transportador, transp_numero_volumes, transp_quantidade_volumes, transp_especie, transp_marca,"
                " transp_peso_liquido, transp_peso_bruto, transp_modalidade, transp_placa_numero, transp_placa_uf,"
                " transp_rntc, data_entrada, valor_icms_retido, modelo) VALUES (:emp, :forn, :usuario, 0, :numero,"
                " :emissao, :cfop, :serie, :icms, :base, :icmssub, :basesub, :frete, :seguro, :ipi, :despesas, :desconto,"
                " :total, :produtos, :pis, :cofins, :chave, :info, :fatura, :tipopag, :transportador, :nvol, :qvol,"
                " :especie, :marca, :pesol, :pesob, :modalidade, :placa, :placauf, :rntc, localtimestamp, 0,"
                " :modelo)"
                " RETURNING id_nota_entrada",
                {emp, id_fornecedor, id_usuario_nota, numero, DateOf(h("data_emissao").AsDateTime()),
                 Corta(h("cfop").AsString(), 4), serie, Cent(h("valor_icms").AsFloat()),
                 Cent(h("valor_base_icms").AsFloat()), Cent(h("valor_icms_sub").AsFloat()),
                 Cent(h("valor_base_icms_sub").AsFloat()), Cent(h("valor_frete").AsFloat()),
                 Cent(h("valor_seguro").AsFloat()), Cent(h("valor_ipi").AsFloat()), Cent(h("valor_despesas").AsFloat()),
                 Cent(h("valor_desconto").AsFloat()), Cent(h("valor_total").AsFloat()),
                 Cent(h("valor_produtos").AsFloat()), Cent(h("valor_pis").AsFloat()), Cent(h("valor_cofins").AsFloat()),
                 texto("chave_autorizacao", 100), TextoOuNulo(h("info_complementar").AsString()),
                 texto("numero_fatura", 60), h("tipo_pagamento").AsInteger(), IdOuNulo(h("id_transportador_interno")),
                 texto("transp_numero_volumes", 60),
                 h("transp_quantidade_volumes").IsEmpty() ? Variant(Null) : h("transp_quantidade_volumes"),
                 texto("transp_especie", 60), texto("transp_marca", 60), h("transp_peso_liquido").AsFloat(),
                 h("transp_peso_bruto").AsFloat(), h("transp_modalidade").AsInteger(), texto("transp_placa", 8),
                 texto("transp_placa_uf", 2), texto("transp_rntc", 20),
                 modelo > 0 ? Variant(modelo) : Variant(Null)});
        // The id comes back from the insert itself, so it is this row's even when others are
        // importing at the same moment. The child rows below need it.
        const int nota = q.FieldByName("id_nota_entrada").AsInteger();
        Ponto(1);

        // The lines numbered 1..n in their order, each with its unit cost, the links the supplier's
        // codes teach, and the records the lines update, each as one statement over all lines.
        nlohmann::json linhas = nlohmann::json::array(), produtos = nlohmann::json::array(),
                       composicoes = nlohmann::json::array();
        auto num = [&](int i, const char* c) { return Item(i, c).AsFloat(); };
        // Blank text becomes a JSON null and so a null column. Other text is cut to the column's
        // width with its outer spaces kept.
        auto txt = [&](int i, const char* c, size_t largura) -> nlohmann::json {
            const std::string s = Trim(Item(i, c).AsString());
            return s.empty() ? nlohmann::json() : nlohmann::json(Corta(Item(i, c).AsString(), largura));
        };
        // Keeps null apart from 0. A line given by CSOSN has no CST, and writing 0 would make it
        // look like CST 00.
        auto inteiro = [&](int i, const char* c) -> nlohmann::json {
            const Variant v = Item(i, c);
            return v.IsEmpty() ? nlohmann::json() : nlohmann::json(v.AsInteger());
        };
        for (int i = 0; i < Linhas(); ++i) {
            const bool produto = Item(i, "tipo_item").AsString() == "M";
            const int id = Item(i, "id_produto_interno").AsInteger();
            // Worked out once and used twice, so the invoice line and the record it updates carry
            // the same cost.
            const double custo = CustoUnitario(i);
            // One of id_material and id_composicao is set and the other is null, by the line's
            // kind. Quantity and unit value are in the company's units: 10 boxes of 24.00 at a
            // fraction of 12 are written as 120 at 2.00, and the total stays 240.00.
            linhas.push_back({{"id_nota_entrada", nota},
                              {"id_empresa", emp},
                              {"item", i + 1},
                              {"tipo_item", produto ? "M" : "C"},
                              {"id_material", produto ? nlohmann::json(id) : nlohmann::json()},
                              {"id_composicao", produto ? nlohmann::json() : nlohmann::json(id)},
                              {"codigo_fornecedor", txt(i, "codigo", 60)},
                              {"descricao_fornecedor", txt(i, "descricao", 200)},
                              {"codigo_ean", txt(i, "codigo_ean", 60)},
                              {"cst", inteiro(i, "cst_icms")},
                              {"csosn", inteiro(i, "csosn")},
                              {"cfop", txt(i, "cfop", 4)},
                              {"quantidade", num(i, "qtde_frac")},
                              {"valor_unitario", num(i, "vlr_frac")},
                              {"valor_total", Cent(num(i, "valor_total"))},
                              {"valor_frete", Cent(num(i, "valor_frete"))},
                              {"valor_seguro", Cent(num(i, "valor_seguro"))},
                              {"valor_despesas", Cent(num(i, "valor_despesas"))},
                              {"valor_desconto", Cent(num(i, "valor_desconto"))},
                              {"icms_aliq", num(i, "icms_aliq")},
                              {"icms_aliq_reducao", num(i, "icms_aliq_reducao")},
                              {"valor_base_icms", Cent(num(i, "valor_base_icms"))},
                              {"valor_icms", Cent(num(i, "valor_icms"))},
                              {"icms_aliq_sub", num(i, "icms_aliq_sub")},
                              {"valor_base_icms_sub", Cent(num(i, "valor_base_icms_sub"))},
                              {"valor_icms_sub", Cent(num(i, "valor_icms_sub"))},
                              {"ipi_aliq", num(i, "ipi_aliq")},
                              {"pis_aliq", num(i, "pis_aliq")},
                              {"cofins_aliq", num(i, "cofins_aliq")},
                              {"valor_base_ipi", Cent(num(i, "valor_base_ipi"))},
                              {"valor_base_pis_cofins", Cent(num(i, "valor_base_pis_cofins"))},
                              {"valor_ipi", Cent(num(i, "valor_ipi"))},
                              {"ncm", txt(i, "ncm", 10)},
                              {"valor_pis", Cent(num(i, "valor_pis"))},
                              {"valor_cofins", Cent(num(i, "valor_cofins"))},
                              {"unidade", Corta(Item(i, "unidade").AsString(), 6)},
                              {"complemento_descricao", txt(i, "complemento_descricao", 500)},
                              {"cest", txt(i, "cest", 7)},
                              {"cst_pis", inteiro(i, "cst_pis")},
                              {"cst_cofins", inteiro(i, "cst_cofins")},
                              {"mvast", num(i, "mvast")},
                              {"margem", num(i, "margem")},
                              {"valor_venda", num(i, "valor_venda")},
                              {"valor_custo", custo},
                              {"peso_unitario_liquido", 0},
                              {"peso_unitario_bruto", 0},
                              {"valor_icms_isento", 0},
                              {"valor_icms_nao_trib", 0},
                              {"tipo_ipi", 0},
                              {"id_situacao", 4}});
            // The shorter form of the line for the statements on links and records. `item` decides
            // which line wins when several share a code or a record.
            nlohmann::json registro = {{"item", i + 1},
                                       {"id", id},
                                       {"codigo", Item(i, "codigo").AsString()},
                                       {"unidade", Corta(Item(i, "unidade").AsString(), 6)},
                                       {"fracao", num(i, "fracao")},
                                       {"atualiza", Item(i, "flag_atualiza").AsBoolean()},
                                       {"custo", custo},
                                       {"margem", num(i, "margem")},
                                       {"venda", num(i, "valor_venda")},
                                       {"id_unidade", Item(i, "id_unidade").AsInteger()},
                                       {"id_categoria", Item(i, "id_categoria").AsInteger()}};
            (produto ? produtos : composicoes).push_back(std::move(registro));
        }
        // The keys are matched to columns by name, and a column without a key is written as null,
        // not with its default. That is why the lines above name the zero values and the status
        // explicitly; a new column that must not be null has to be added there.
        ExecutaSQLParametros("insert into nota_entrada_item select * from"
                             " json_populate_recordset(null::nota_entrada_item, :linhas::json)",
                             VariantArray{linhas.dump()});
        Ponto(2);
        // The shared source of the four statements below. Its column list has to agree with the
        // keys and types of the records built above.
        const std::string registros =
            " from json_to_recordset(:registros::json) as x(item int, id int, codigo text, unidade text,"
            " fracao numeric, atualiza boolean, custo numeric, margem numeric, venda numeric, id_unidade int,"
            " id_categoria int)";
        // The first line of a code and unit teaches its link; an existing link is never changed.
        ExecutaSQLParametros("insert into materiais_fornecedor (id_material, id_empresa, id_fornecedor,"
                             " codigo_fornecedor, fracao, unidade) select distinct on (x.codigo, x.unidade) x.id,"
                             " :emp, :forn, x.codigo, x.fracao, x.unidade" +
                                 registros + " order by x.codigo, x.unidade, x.item on conflict do nothing",
                             {emp, id_fornecedor, produtos.dump()});
        ExecutaSQLParametros("insert into composicao_fornecedor (id_composicao, id_empresa, id_fornecedor,"
                             " codigo_fornecedor, fracao, unidade) select distinct on (x.codigo, x.unidade) x.id,"
                             " :emp, :forn, x.codigo, x.fracao, x.unidade" +
                                 registros + " order by x.codigo, x.unidade, x.item on conflict do nothing",
                             {emp, id_fornecedor, composicoes.dump()});
        // The records the lines update, the last line of a record winning; a unit or category the
        // line does not hold leaves the record's own.
        ExecutaSQLParametros("update materiais m set mat_012 = y.custo, mat_018 = y.margem, mat_008 = y.venda,"
                             " uni_001 = coalesce(nullif(y.id_unidade, 0), m.uni_001),"
                             " cat_001 = coalesce(nullif(y.id_categoria, 0), m.cat_001)"
                             " from (select distinct on (x.id) x.*" +
                                 registros +
                                 " where x.atualiza order by x.id, x.item desc) y"
                                 " where m.mat_001 = y.id and m.emp_001 = :emp",
                             {produtos.dump(), emp});
        ExecutaSQLParametros("update composicao c set valor_custo = y.custo,"
                             " id_unidade = coalesce(nullif(y.id_unidade, 0), c.id_unidade)"
                             " from (select distinct on (x.id) x.*" +
                                 registros +
                                 " where x.atualiza order by x.id, x.item desc) y"
                                 " where c.id_composicao = y.id and c.id_empresa = :emp",
                             {composicoes.dump(), emp});
        Ponto(3);
        // Numbered from 1 in the order of the document, as the invoice's child rows are.
        for (int i = 0; i < cdsDocRef.RecordCount(); ++i) {
            auto v = [&](const char* c) { return Valor(cdsDocRef, i, c); };
            ExecutaSQLParametros(
                " INSERT INTO nota_entrada_doc_referenciado  (id_nota_entrada, id_empresa, item, tipo_doc, chave_nfe,"
                " numero_ecf, numero_cupom_ecf, id_situacao) VALUES  (:id_nota_entrada, :id_empresa, :item, :tipo_doc,"
                " :chave_nfe, :numero_ecf, :numero_cupom_ecf, 4)",
                {nota, emp, i + 1, v("tipo_doc"), TextoOuNulo(Corta(v("chave_nfe").AsString(), 100)),
                 v("numero_ecf").AsInteger(), v("numero_cupom_ecf").AsInteger()});
        }
        // The instalments keep the document's order and its own numbers; the due date is stored
        // without a time and the value in cents.
        for (int i = 0; i < cdsDuplicata.RecordCount(); ++i) {
            auto v = [&](const char* c) { return Valor(cdsDuplicata, i, c); };
            ExecutaSQLParametros(
                " INSERT INTO nota_entrada_duplicata  (id_nota_entrada, id_empresa, item, numero_duplicata,"
                " data_vencimento, valor, id_situacao)  VALUES (:id_nota_entrada, :id_empresa, :item,"
                " :numero_duplicata, :data_vencimento, :valor, 4)",
                {nota, emp, i + 1, Corta(v("numero_duplicata").AsString(), 60), DateOf(v("data_vencimento").AsDateTime()),
                 Cent(v("valor").AsFloat())});
        }
        Ponto(4);
        // Set as the last step. A failure before it leaves the 0 from the load, so the id is not
        // that of an invoice that was rolled back.
        id_nota = nota;
    });
    // The second workstation of two importing the same note ends here: its transaction wrote
    // nothing, and it gets the same message as an ordinary repeat.
    if (repetida) {
        Aviso("Esta nota já foi cadastrada!");
        return false;
    }
    Aviso("Nota importada com sucesso!");
    return true;
}

}  // namespace vantre
