/*
 * Turns lists and records into the lines of management reports, tags included, and has the
 * component print them. The Linhas functions hold the layout and never touch the printer; the
 * PafMF_ methods pick the data, build the lines and pass them to RelatorioGerencial. All of these
 * methods except the DAV listing call DoVerificaValorGT first. The identification and parameter
 * reports can fall back on the record kept by AAC(). The two functions that take a list by
 * non-const reference sort it, so the caller gets it back reordered.
 */
#include "ecf/paf/DAZaECFPafRelatorios.h"

#include <map>
#include <tuple>

#include "base/Format.h"
#include "base/Text.h"
#include "base/TextUtils.h"
#include "ecf/DAZaECFColunas.h"
#include "ecf/DAZaECFErros.h"
#include "ecf/componente/DAZaECF.h"
#include "ecf/componente/DAZaECFLigacoes.h"

namespace vantre {

namespace {

using LinhasRel = std::vector<std::string>;

// The title block of a report printed on the general report (index below 1).
void CabecalhoRel(LinhasRel& l, int Indice, const std::string& titulo) {
    if (Indice >= 1) return;
    l.insert(l.end(), {"</linha_dupla>", titulo, "</linha_dupla>", ""});
}

// The rows of `origem` summed into `destino` by day and description, and by document type when
// `porTipo`; texts compared upper-cased. A new row copies day, description, total and type.
class AcumuladorFormas {
public:
    AcumuladorFormas(TDAZaECFFormasPagamento& destino, bool porTipo) : destino_(destino), porTipo_(porTipo) {}
    void Soma(const TDAZaECFFormaPagamento& f) {
        // The key uses upper-cased text, while the row keeps the spelling of the first one seen:
        // "Cheque" and "CHEQUE" share one row, shown as "Cheque". Data is compared by its exact
        // Value, so rows to be merged must carry the same one.
        auto chave = std::make_tuple(f.Data.Value, AnsiUpperCase(f.Descricao),
                                     porTipo_ ? AnsiUpperCase(f.TipoDoc) : std::string());
        // Count() is the position the new row is about to take, so it must be read before New().
        // For a known key try_emplace changes nothing and gives the stored position: 10.00
        // followed by 5.00 leaves one row of 15.00.
        auto [it, novo] = indice_.try_emplace(std::move(chave), destino_.Count());
        if (!novo) {
            destino_[it->second].Total += f.Total;
            return;
        }
        TDAZaECFFormaPagamento& n = destino_.New();
        n.Data = f.Data;
        n.Descricao = f.Descricao;
        n.Total = f.Total;
        n.TipoDoc = f.TipoDoc;
    }

private:
    TDAZaECFFormasPagamento& destino_;
    bool porTipo_;
    // From key to position in destino_. The positions hold only while the destination is neither
    // sorted nor shortened, so no Soma may follow its Ordenar.
    std::map<std::tuple<double, std::string, std::string>, int> indice_;
};

std::string TracosRel(int n) { return std::string(size_t(n), '-'); }

// Accepts both separators: "C:\paf\a.exe" and "paf/a.exe" both give "a.exe"; a name that ends in a
// separator gives an empty text.
std::string NomeArquivoSemPasta(const std::string& nome) {
    const size_t p = nome.find_last_of("/\\");
    return p == std::string::npos ? nome : nome.substr(p + 1);
}

}  // namespace

// Sums in stages: rows are merged per day, description and type and printed day by day with a
// subtotal, then merged per description alone for the general total. The sums go to separate
// lists, so the amounts in Formas stay as they were.
std::vector<std::string> LinhasRelMeiosPagamento(TDAZaECFFormasPagamento& Formas, const std::string& Titulo,
                                                 int Indice, int Colunas) {
    const int W = Colunas;  // for the titles: the rows' layout is fixed
    LinhasRel l{""};
    CabecalhoRel(l, Indice, "<ce>MEIOS DE PAGAMENTO</ce>");
    if (!TextoVazio(Titulo)) l.push_back(Centraliza(Titulo, W));

    Formas.Ordenar();
    TDAZaECFFormasPagamento porDia;
    {
        AcumuladorFormas a(porDia, true);
        for (const auto& f : Formas) a.Soma(f);
    }
    porDia.Ordenar();

    TDAZaECFFormasPagamento geral;
    AcumuladorFormas somaGeral(geral, true);
    double dia = 0, somaDia = 0;
    auto rodapeDia = [&] {
        l.insert(l.end(), {"</linha_simples>", Format("Sub-Total                           %12.2n", {somaDia}), "", ""});
        somaDia = 0;
    };
    for (const auto& f : porDia) {
        // A change of date starts a new group, which relies on Ordenar having put each day's rows
        // together. Rows of 10.00 and 5.00 on one day and 7.00 on the next give subtotals of 15.00
        // and 7.00.
        if (f.Data.Value != dia) {
            if (dia > 0) rodapeDia();
            dia = f.Data.Value;
            if (dia > 0) {
                l.push_back("");
                l.push_back("<n>DATA DE ACUMULAÇÃO: " + FormatDateTime("dd/mm/yyyy", f.Data) + "</n>");
            }
            l.push_back("Identificação   Tipo                    Valor R$");
            l.push_back(TracosRel(15) + " " + TracosRel(19) + " " + TracosRel(12));
        }
        // 15 + 1 + 19 + 1 + 12 fills 48 columns, in line with the dashes above and the subtotal.
        l.push_back(Format("%s %s %s", {PadDireita(f.Descricao, 15), PadDireita(f.TipoDoc, 19),
                                        Format("%12.2n", {f.Total})}));
        // porDia already holds one row per key, so each row arrives here as a new one: geral
        // becomes a copy with the days still apart, whose dates can be cleared later without
        // touching porDia.
        somaGeral.Soma(f);
        somaDia += f.Total;
    }
    // No later row closes the last day, so it is closed here; an empty list has none.
    if (!porDia.Vazia()) rodapeDia();

    l.push_back("");
    l.push_back(Centraliza("TOTAL GERAL", W));
    if (!TextoVazio(Titulo)) l.push_back(Centraliza(Titulo, W));
    l.push_back("");
    l.push_back("Identificação                           Valor R$");
    l.push_back(TracosRel(27) + " " + TracosRel(20));

    geral.Ordenar();
    TDAZaECFFormasPagamento porDescricao;
    {
        AcumuladorFormas a(porDescricao, false);
        for (auto& f : geral) {
            // With the date cleared, the key differs only by description: 10.00 on one day and
            // 15.00 on another become one row of 25.00. Left in, it would give a row per day.
            f.Data = TDateTime();
            a.Soma(f);
        }
    }
    porDescricao.Ordenar();
    double soma = 0;
    for (const auto& f : porDescricao) {
        l.push_back(Format("%s %s", {PadDireita(f.Descricao, 27), Format("%20.2n", {f.Total})}));
        soma += f.Total;
    }
    l.insert(l.end(), {"</linha_simples>", Format("TOTAL                %27.2n", {soma}), ""});
    return l;
}

// Sorts the caller's list and gives two lines and a blank for each document. An empty list still
// gets the headings and a count of 0.
std::vector<std::string> LinhasRelDAVEmitidos(TDAZaECFDAVs& DAVs, const std::string& Titulo, int Indice,
                                              int Colunas) {
    LinhasRel l{""};
    CabecalhoRel(l, Indice, "<ce>DAV EMITIDOS</ce>");
    if (!TextoVazio(Titulo)) {
        l.push_back(Centraliza(Titulo, Colunas));
        l.push_back("");
    }
    l.push_back("NUMERO  TITULO  EMISSAO COO_DAV COO_CUP VL.TOTAL");
    l.push_back("</linha_simples>");
    DAVs.Ordenar();
    for (const auto& d : DAVs) {
        // 13 + 1 + (Colunas - 14) fills the line exactly; with 48 columns the title gets 34.
        l.push_back(Format("%s %s", {PadEsquerda(d.Numero, 13), PadDireita(d.Titulo, Colunas - 14)}));
        // Everything before the value takes 28 columns (10 + 1 + 6 + 1 + 6 + 1 + 3), so the value
        // ends at the right edge, with 20 columns out of 48.
        l.push_back(Format("%s %6.6d %6.6d R$ %s", {FormatDateTime("dd/mm/yyyy", d.DtEmissao), d.COO_Dav, d.COO_Cupom,
                                                    PadEsquerda(FormatFloat(",#0.00", d.Valor), Colunas - 28)}));
        l.push_back("");
    }
    l.push_back("</linha_simples>");
    l.push_back(Format("%d DAV listado(s)", {DAVs.Count()}));
    return l;
}

// Takes no width: each value is joined to its label as it comes, neither padded nor cut.
std::vector<std::string> LinhasRelIdentificacaoPafECF(const TDAZaECFIdentificacaoPAF& id, int Indice) {
    const TDAZaECFEmpresa& e = id.Empresa;
    const TDAZaECFInfoPaf& p = id.Paf;
    LinhasRel l{""};
    CabecalhoRel(l, Indice, "<ce>IDENTIFICACAO DO PAF-ECF</ce>");
    l.insert(l.end(), {
        "</linha_dupla>",
        "LAUDO NUMERO: <n>" + id.NumeroLaudo + "</n>",
        "EMISSÃO DO LAUDO: <n>" + FormatDateTime("dd/MM/yyyy", id.DataLaudo) + "</n>",
        "</linha_dupla>", "",
        "<n>EMPRESA DESENVOLVEDORA</n>",
        "</linha_simples>",
        "CNPJ........: " + e.CNPJ,
        "Razao Social: " + e.RazaoSocial,
        "Endereco....: " + e.Endereco,
        "Cidade/UF...: " + e.Cidade + "/" + e.Uf,
        "CEP.........: " + e.Cep,
        "Telefone....: " + e.Telefone,
        "Contato.....: " + e.Contato, "",
        "<n>IDENTIFICACAO DO PAF-ECF</n>",
        "</linha_simples>",
        "Nome Comerc.: " + p.Nome,
        "Versao......: " + p.Versao,
        "Princ. Exec.: " + p.PrincipalExe.Nome,
        "MD-5........: " + p.PrincipalExe.MD5, "",
        "<n>OUTROS ARQUIVOS UTILIZADOS</n>",
        "</linha_simples>",
    });
    for (const TDAZaECFArquivo& a : id.OutrosArquivos)
        l.insert(l.end(), {NomeArquivoSemPasta(a.Nome), "MD-5: " + a.MD5, ""});
    l.push_back("");
    l.insert(l.end(), {
        "<n>ARQ. LISTA AUTENTICADOS</n>",
        "</linha_simples>",
        NomeArquivoSemPasta(id.ArquivoListaAutenticados.Nome),
        "MD-5: " + id.ArquivoListaAutenticados.MD5, "",
        "<n>VERSAO ER-PAF-ECF</n>",
        "</linha_simples>",
        "ER-PAF-ECF..: " + id.VersaoER, "",
        "<n>ECFS AUTORIZADOS</n>",
        "</linha_simples>",
    });
    for (const TDAZaECFAutorizado& a : id.ECFsAutorizados) l.push_back(a.NumeroSerie);
    return l;
}

std::vector<std::string> LinhasRelParametrosConfiguracao(const std::string& PerfilRequisitos) {
    return {"</linha_dupla>", "<ce>PARÂMETROS DE CONFIGURAÇÃO</ce>", "</linha_dupla>", "",
            "Perfil de Requisitos Configurado: " + PerfilRequisitos};
}

// Keeps only the digits and reads them as one number, so "02.01" becomes 201 and versions can be
// compared as integers. The number of digits counts: "2.1" would give 21, below 201. A text
// without digits, or whose digits do not convert to an int, throws.
int VersaoERNumerica(const std::string& VersaoER) {
    const std::string digitos = SomenteNumeros(VersaoER);
    int versao = 0;
    if (digitos.empty() || !TryStrToInt(digitos, versao))
        throw EDAZaECFErro("Versão do ER-PAF-ECF inválida no Arquivo Auxiliar Criptografado: \"" + VersaoER +
                           "\" (esperados números, como 02.01)");
    return versao;
}

// From 201 on, the title is followed by a single line with the profile and the UF; below that, the
// full list of parameters is printed. A VersaoER of 0 therefore gives the full list.
std::vector<std::string> LinhasRelParametrosConfiguracao(const TDAZaECFInfoPaf& p, int VersaoER, int Colunas) {
    const int W = Colunas;
    LinhasRel l{"</linha_dupla>", "<ce>PARÂMETROS DE CONFIGURAÇÃO</ce>", "</linha_dupla>", ""};
    if (VersaoER >= 201) {
        l.push_back("Perfil de Requisitos Configurado: " + p.PerfilRequisitos + " - UF: " + p.UFContribuinte);
        return l;
    }
    // L is for text values and R for yes or no. Dots fill the label up to a fixed column: with W
    // at 48, L leaves 25 columns for the value and R puts ": S" or ": N" in the last three.
    auto L = [&](const std::string& x, const std::string& v) { l.push_back(PadDireita(x, W - 25, '.') + v); };
    auto R = [&](const std::string& x, bool flag) { l.push_back(PadDireita(x, W - 3, '.') + (flag ? ": S" : ": N")); };
    auto T = [&](std::initializer_list<const char*> textos) { l.insert(l.end(), textos.begin(), textos.end()); };
    auto Quebra = [&](const std::string& texto) {
        for (std::string& linha : QuebraLinhas(texto, W)) l.push_back(std::move(linha));
    };
    auto Branco = [&] { l.push_back(""); };

    Quebra("Todas as parametrizações relacionadas neste relatório são de configuração inacessível ao usuário do "
           "PAF-ECF.");
    Quebra("A ativação ou não destes parâmetros é determinada pela unidade federada e somente pode ser feita pela "
           "intervenção da empresa desenvolvedora do PAF-ECF.");
    Branco();
    T({"<n>IDENTIFICAÇÃO E CARACTERISTICAS DO</n>", "<n>PROGRAMA APLICATIVO FISCAL</n>", "</linha_simples>"});
    L("Nome Comercial", ": " + p.Nome);
    L("Versão", ": " + p.Versao);
    L("Ling. Programação", ": " + p.Linguagem);
    L("Sist. Operacional", ": " + p.SistemaOperacional);
    L("Banco de Dados.", ": " + p.BancoDados);
    Branco();
    T({"<n>FUNCIONALIDADES</n>", "</linha_simples>"});
    // These tables are indexed directly by the fields used below, so their order must follow the
    // values of those fields, and a new value needs its text here.
    static const char* const funcionamento[] = {": Stand-Alone", ": Em Rede", ": Parametrizável"};
    static const char* const desenvolvimento[] = {": Comercializável", ": Exclusivo-Próprio",
                                                  ": Exclusivo-Terceirizado"};
    static const char* const integracao[] = {": Retaguarda", ": Sistema PED", ": Ambos", ": Não Integrado"};
    L("Tipo de Funcionamento", funcionamento[p.TipoFuncionamento]);
    L("Tipo de Desenvolvimento", desenvolvimento[p.TipoDesenvolvimento]);
    L("Integração com PAF-ECF", integracao[p.IntegracaoPAFECF]);
    Branco();
    // A statement too long for one line is split: T prints its first lines and the R that follows
    // prints the end with the answer. The two calls belong together and their order must be kept.
    T({"<n>PARÂMETROS PARA NÃO CONCOMITÂNCIA</n>", "</linha_simples>", "<n>Req IV</n>",
       "ITEM 2: Realiza registros de pré-venda"});
    R("conforme definido no inciso II do art. 1º", p.RealizaPreVenda);
    T({"ITEM 3: Emitir DAV, impresso em equip. não"});
    R("fiscal, conf. defin. no inciso III do art.1º", p.RealizaDAVNaoFiscal);
    T({"ITEM 4: Emite DAV, impresso no ECF, como", "Relat. Ger.,conforme defin. no inciso"});
    R("III do art.1º", p.RealizaDAVECF);
    T({"ITEM 6: Registro de lançamento de mesa ou"});
    R("conta de cliente", p.RealizaLancamentoMesa);
    T({"<n>Req VI</n>", "ITEM 2: imprime o DAV conforme o modelo"});
    R("constante no Anexo II", p.DAVConfAnexoII);
    Branco();
    T({"<n>OFICINA DE CONSERTO</n>", "</linha_simples>", "<n>Req. XLI</n>"});
    R("ITEM 1: Emite DAV-OS para serviços", p.RealizaDAVOS);
    Branco();
    T({"<n>APLICAÇÕES ESPECIAIS</n>", "</linha_simples>", "<n>Req. VII</n>", "ITEM 20: Tabela de Indice Técnico"});
    R("de Producao", p.IndiceTecnicoProd);
    T({"<n>Req. XXXVII</n>"});
    R("ITEM 1: Bar,Restaurante e Similares", p.BarSimilarECFRestaurante);
    T({"<n>Req. XXXVIII-A</n>"});
    R("ITEM 1: Bar,Restaurante e Similar c/ balança", p.BarSimilarBalanca);
    T({"<n>Req. XXXIX</n>", "ITEM 1: Usa impressora não fiscal no ambiente"});
    R("ambiente de produção", p.UsaImpressoraNaoFiscal);
    T({"<n>Req. XL</n>", "ITENS 1 e 2: Imprime DAV descriminando a"});
    R("fórmula manipulada", p.DAVDiscrFormula);
    Branco();
    T({"<n>REVENDA COMBUSTÍVEL</n>", "</linha_simples>", "<n>Req. XXXII</n>",
       "ITEM 1: Acumula por dia, o volume de cada"});
    R("combustível", p.AcumulaVolumeDiario);
    T({"ITEM 2: Armazena os encerrantes inicial"});
    R("e final a cada abastecimento", p.ArmazenaEncerranteIniFinal);
    T({"<n>REQ XXXIII</n>", "ITENS 1 e 2: Emite controle de encerrantes"});
    R("após a Redução Z e Leitura X", p.EmiteContrEncerrAposREDZLEIX);
    T({"<n>REQ XXXV</n>"});
    R("ITEM 1: PAF integrado com bombas", p.IntegradoComBombas);
    T({"ITEM 3: Cria um abastecimento em caso de"});
    R("divergência de encerrantes", p.CriaAbastDivergEncerrante);
    T({"<n>Requisito XXXVI-A</n>", "ITEM 1: impede registro venda com valor"});
    R("zerado ou negativo", p.ImpedeVendaVlrZero);
    T({"<n>REQ XXXVI-B</n>", "ITENS 1, 2, 3 e 4: possui cadastro da(s)"});
    R("placa(s) da(s) bomba(s)", p.CadastroPlacaBomba);
    Branco();
    T({"<n>CRITÉRIOS POR UNIDADE FEDERADA</n>", "</linha_simples>", "<n>Req. XVII</n>",
       "ITEM 1 alinea b: emissão de documento"});
    R("fiscal por PED", p.EmitePED);
    T({"<n>REQ XVIII</n>", "ITEM 1 - Tela de Consulta de Produtos"});
    R("Alinea a: Totalização dos valores da lista", p.TotalizaValoresLista);
    R("Alinea b: Transf. das info em Pré-venda", p.TransfPreVenda);
    R("Alinea c: Transf. das info em DAV", p.TransfDAV);
    // A requirement heading is printed once and covers the R lines up to the next T, so an item
    // added here falls under the heading above it.
    T({"<n>REQ. XXII</n>"});
    R("ITEM 7 Alinea b: Recompõe valor GT", p.RecompoeGT);
    R("ITEM 8 Recompõe Número Série", p.RecompoeNumSerie);
    T({"<n>Req. VIII-A</n>"});
    R("ITEM 2 : MINAS LEGAL", p.MinasLegal);
    R("ITEM 2A: CUPOM MANIA", p.CupomMania);
    R("ITEM 2B: NOTA LEGAL", p.NotaLegalDF);
    R("ITEM 2C: PARAIBA LEGAL", p.ParaibaLegal);
    T({"<n>REQUISITO XIV</n>"});
    R("ITEM 4: TROCO EM CARTÃO", p.TrocoEmCartao);
    Branco();
    return l;
}

// ---- the component's reports ----

void TDAZaECF::PafMF_RelMeiosPagamento(TDAZaECFFormasPagamento& AFormasPagamento, const std::string& ATituloRelatorio,
                                       int AIndiceRelatorio) {
    // Runs before the lines are built, so if it throws, nothing is printed and AFormasPagamento
    // keeps its order.
    DoVerificaValorGT();
    RelatorioGerencial(LinhasRelMeiosPagamento(AFormasPagamento, ATituloRelatorio, AIndiceRelatorio, Colunas()), 1,
                       AIndiceRelatorio);
}

void TDAZaECF::PafMF_RelDAVEmitidos(TDAZaECFDAVs& DAVsEmitidos, const std::string& TituloRelatorio,
                                    int IndiceRelatorio) {
    RelatorioGerencial(LinhasRelDAVEmitidos(DAVsEmitidos, TituloRelatorio, IndiceRelatorio, Colunas()), 1,
                       IndiceRelatorio);
}

// A null pointer asks for the record held by AAC(); only when AAC() is null too does the call fail
// for lack of data.
void TDAZaECF::PafMF_RelIdentificacaoPafECF(const TDAZaECFIdentificacaoPAF* IdentificacaoPaf, int IndiceRelatorio) {
    DoVerificaValorGT();
    if (!IdentificacaoPaf) {
        if (!AAC()) throw EDAZaECFErro("IdentificacaoPaf não informado");
        IdentificacaoPaf = &AAC()->IdentPAF();
    }
    RelatorioGerencial(LinhasRelIdentificacaoPafECF(*IdentificacaoPaf, IndiceRelatorio), 1, IndiceRelatorio);
}

// With data from the caller the version stays 0 and the full list is printed. Only with a null
// pointer is the version read from AAC(), and then it chooses between the single line and the full
// list.
void TDAZaECF::PafMF_RelParametrosConfiguracao(const TDAZaECFInfoPaf* AInfoPafECF, int AIndiceRelatorio) {
    DoVerificaValorGT();
    int versao = 0;
    if (!AInfoPafECF) {
        if (!AAC()) throw EDAZaECFErro("Parâmetros de configuração do Paf-ECF não informados");
        const TDAZaECFIdentificacaoPAF& id = AAC()->IdentPAF();
        // Converted before printing, so a version that cannot be read stops the report with no
        // line sent.
        versao = VersaoERNumerica(id.VersaoER);
        AInfoPafECF = &id.Paf;
    }
    RelatorioGerencial(LinhasRelParametrosConfiguracao(*AInfoPafECF, versao, Colunas()), 1, AIndiceRelatorio);
}

// Needs neither AAC() nor the paper width: it prints the title and the profile text just as given.
void TDAZaECF::PafMF_RelParametrosConfiguracao(const std::string& APerfilRequisitos, int AIndiceRelatorio) {
    DoVerificaValorGT();
    RelatorioGerencial(LinhasRelParametrosConfiguracao(APerfilRequisitos), 1, AIndiceRelatorio);
}

}  // namespace vantre
