/*
 * Translates the codes of fiscal documents to enumeration values and back, and supplies the
 * printed wording for many of them. Most of the knowledge sits in constant tables of text and
 * value, which TextoParaEnumerado scans by text and EnumeradoParaTexto by value. Row order carries
 * meaning: the last match wins in both directions, and an unknown text falls back to the value of
 * the first row with ok set to false, so ok has to be read before the result is trusted. Switches
 * and short loops handle what such a table does not hold: versions as numbers, groups shared by
 * several codes, state codes. Nothing here keeps mutable state, so calls may come in any order.
 */
#include "fiscal/model/pcnConversao.h"

#include <array>
#include <cmath>

#include "base/Format.h"
#include "base/Text.h"

namespace vantre {

// ---- The scheme ---------------------------------------------------------------------------

namespace {

// Decides which comparison CodigosIguaisEmMaiusculas may use. The cast matters where char is
// signed: a UTF-8 byte such as 0xC3 would be negative there and pass as less than 0x80. An empty
// text counts as ASCII.
bool TextoAsciiDoCodigo(std::string_view s) {
    for (char c : s)
        if (static_cast<unsigned char>(c) >= 0x80) return false;
    return true;
}

// Shifts a-z by a fixed distance, independent of locale, and leaves digits, signs and capitals as
// they are. It is meant for single-byte letters, so its caller first makes sure both texts are
// ASCII.
char MaiusculaAsciiDoCodigo(char c) { return c >= 'a' && c <= 'z' ? char(c - 'a' + 'A') : c; }

// Equal in capitals: letter by letter for ASCII texts (the codes' own), else through AnsiUpperCase.
bool CodigosIguaisEmMaiusculas(std::string_view a, std::string_view b) {
    // One accented letter in either text sends both through AnsiUpperCase, because a letter of
    // several bytes cannot be capitalised byte by byte.
    if (!TextoAsciiDoCodigo(a) || !TextoAsciiDoCodigo(b)) return AnsiUpperCase(a) == AnsiUpperCase(b);
    // The equal length is what makes b[i] valid in the loop below. Two empty texts pass here and
    // skip the loop, which is how an empty code finds the rows whose text is "".
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (MaiusculaAsciiDoCodigo(a[i]) != MaiusculaAsciiDoCodigo(b[i])) return false;
    return true;
}

}  // namespace

// Reads a code through its table, ignoring case: with kCSTIcmsLeitura both "10part" and "10PART"
// give cstPart10. Nothing is trimmed or padded, so "1" does not match "01". The caller casts the
// int to its enumeration.
int TextoParaEnumerado(bool& ok, std::string_view s, std::span<const LinhaCodigo> tabela) {
    int resultado = -1;  // no row holds -1
    // The scan runs to the end instead of stopping at a hit, so a text that stands in two rows
    // takes the value of the later one. Moving rows in a table with repeated texts changes what is
    // read.
    for (const LinhaCodigo& linha : tabela)
        if (CodigosIguaisEmMaiusculas(linha.Texto, s)) resultado = linha.Valor;  // the last match wins
    // Success is judged before the fallback below replaces the -1; swapping the two steps would
    // report every unknown text as found.
    ok = resultado != -1;
    // An unknown text still yields a usable member, that of the first row, so the choice of first
    // row is part of a table's behaviour. With an empty table the result stays -1.
    if (!ok && !tabela.empty()) resultado = tabela.front().Valor;
    return resultado;
}

// Writes a value as its code. When several rows hold the value, the later text wins:
// crtRegimeNormal stands in kCRT under "" and under "3", and "3" is written. A value without a row
// gives "", which cannot be told apart from a row whose text is empty.
std::string EnumeradoParaTexto(int valor, std::span<const LinhaCodigo> tabela) {
    std::string_view resultado;
    for (const LinhaCodigo& linha : tabela)
        if (linha.Valor == valor) resultado = linha.Texto;
    return std::string(resultado);
}

// Variant for lists in which the position is the value, with no value column. The bounds test
// turns a negative or too large value into "" instead of reading outside the list.
std::string EnumeradoParaTextoPorIndice(int valor, std::span<const std::string_view> textos) {
    if (valor < 0 || size_t(valor) >= textos.size()) return "";
    return std::string(textos[size_t(valor)]);
}

// Maps a field type to its number of decimals. Types that are not one of these decimal types give
// -1, which differs from a true count; there is no case for nine decimals.
int CasasDecimais(TpcnTipoCampo tipo) {
    switch (tipo) {
        case tcDe1: return 1;
        case tcDe2: return 2;
        case tcDe3: return 3;
        case tcDe4: return 4;
        case tcDe5: return 5;
        case tcDe6: return 6;
        case tcDe7: return 7;
        case tcDe8: return 8;
        case tcDe10: return 10;
        default: return -1;
    }
}


namespace {
// The value the tables below give to an empty text where "not informed" must be kept apart from
// the real codes. As it is not -1, TextoParaEnumerado reports such an empty text as found, with ok
// true.
constexpr int k255 = kNaoInformado255;

// ---- Identification and environment
constexpr LinhaCodigo kTipoImpressao[] = {{"0", tiSemGeracao}, {"1", tiRetrato},      {"2", tiPaisagem},
                                          {"3", tiSimplificado}, {"4", tiNFCe}, {"5", tiMsgEletronica}};
constexpr LinhaCodigo kTipoEmissao[] = {{"1", teNormal}, {"2", teContingencia}, {"3", teSCAN},
                                        {"4", teDPEC},   {"5", teFSDA},         {"6", teSVCAN},
                                        {"7", teSVCRS},  {"8", teSVCSP},        {"9", teOffLine}};
// Production stands first, so an unreadable environment code comes back as taProducao with ok
// false; a caller that ignores ok would treat it as production.
constexpr LinhaCodigo kTipoAmbiente[] = {{"1", taProducao}, {"2", taHomologacao}};
constexpr LinhaCodigo kProcessoEmissao[] = {{"0", peAplicativoContribuinte}, {"1", peAvulsaFisco},
                                            {"2", peAvulsaContribuinte}, {"3", peContribuinteAplicativoFisco}};
constexpr LinhaCodigo kTipoNFe[] = {{"0", tnEntrada}, {"1", tnSaida}};
constexpr LinhaCodigo kModeloDF[] = {{"55", moNFe}, {"65", moNFCe}};
constexpr LinhaCodigo kFinalidadeNFe[] = {{"1", fnNormal}, {"2", fnComplementar}, {"3", fnAjuste}, {"4", fnDevolucao}};
constexpr LinhaCodigo kDestinoOperacao[] = {{"1", doInterna}, {"2", doInterestadual}, {"3", doExterior}};
constexpr LinhaCodigo kConsumidorFinal[] = {{"0", cfNao}, {"1", cfConsumidorFinal}};
// The codes jump from 5 to 9, so the value is looked up and not computed from the digit. The same
// holds for the other tables with gaps.
constexpr LinhaCodigo kPresencaComprador[] = {{"0", pcNao}, {"1", pcPresencial}, {"2", pcInternet},
                                              {"3", pcTeleatendimento}, {"4", pcEntregaDomicilio},
                                              {"5", pcPresencialForaEstabelecimento}, {"9", pcOutros}};
// An absent indicator and an unknown one both end as iiSemOperacao, since the empty text is the
// first row; ok alone separates them, true for "" and false for, say, "7".
constexpr LinhaCodigo kIndIntermed[] = {{"", iiSemOperacao}, {"0", iiOperacaoSemIntermediador},
                                        {"1", iiOperacaoComIntermediador}};
constexpr LinhaCodigo kIndIEDest[] = {{"1", inContribuinte}, {"2", inIsento}, {"9", inNaoContribuinte}};
// The text form carries two decimals, "4.00", which the number form of VersaoDFToDbl cannot keep.
// This table is used for writing only; a version is read from a number by DblToVersaoDF.
constexpr LinhaCodigo kVersaoDF[] = {{"2.00", ve200}, {"3.00", ve300}, {"3.10", ve310}, {"4.00", ve400}};
constexpr LinhaCodigo kVersaoQrCode[] = {{"0", veqr000}, {"1", veqr100}, {"2", veqr200}};

// A state's letters and its numeric code, searched from either side by UFToCUF and CUFToUF. Both
// columns must stay free of duplicates, because those searches stop at the first hit, unlike the
// scans of the other tables.
struct LinhaUF {
    std::string_view UF;
    int Codigo;
};
// The 27 federative units in the alphabetical order of their names.
constexpr LinhaUF kUFs[] = {{"AC", 12}, {"AL", 27}, {"AP", 16}, {"AM", 13}, {"BA", 29}, {"CE", 23}, {"DF", 53},
                            {"ES", 32}, {"GO", 52}, {"MA", 21}, {"MT", 51}, {"MS", 50}, {"MG", 31}, {"PA", 15},
                            {"PB", 25}, {"PR", 41}, {"PE", 26}, {"PI", 22}, {"RJ", 33}, {"RN", 24}, {"RS", 43},
                            {"RO", 11}, {"RR", 14}, {"SC", 42}, {"SP", 35}, {"SE", 28}, {"TO", 17}};

// ---- Tax situations
constexpr LinhaCodigo kOrigemMercadoria[] = {
    {"0", oeNacional}, {"1", oeEstrangeiraImportacaoDireta}, {"2", oeEstrangeiraAdquiridaBrasil},
    {"3", oeNacionalConteudoImportacaoSuperior40}, {"4", oeNacionalProcessosBasicos},
    {"5", oeNacionalConteudoImportacaoInferiorIgual40}, {"6", oeEstrangeiraImportacaoDiretaSemSimilar},
    {"7", oeEstrangeiraAdquiridaBrasilSemSimilar}, {"8", oeNacionalConteudoImportacaoSuperior70},
    {"9", oeReservadoParaUsoFuturo}, {"", oeVazio}};
// The writing and the reading tables of the ICMS CST: same rows, five codes differ.
constexpr LinhaCodigo kCSTIcmsEscrita[] = {
    {"", cstVazio},    {"00", cst00}, {"10", cst10}, {"20", cst20}, {"30", cst30}, {"40", cst40},
    {"41", cst41},     {"45", cst45}, {"50", cst50}, {"51", cst51}, {"60", cst60}, {"70", cst70},
    {"80", cst80},     {"81", cst81}, {"90", cst90}, {"90", cstICMSOutraUF}, {"SN", cstICMSSN},
    {"10", cstPart10}, {"90", cstPart90}, {"41", cstRep41}, {"60", cstRep60}, {"02", cst02},
    {"15", cst15},     {"53", cst53}, {"61", cst61}};
// Reading needs its own texts because the last match wins: with the writing table, "10" would
// reach the later cstPart10 row and never give cst10. The suffixes and the "91" keep these
// statuses apart. The trip is therefore not symmetrical: cstPart10 is written "10", and that "10"
// reads back as cst10.
constexpr LinhaCodigo kCSTIcmsLeitura[] = {
    {"", cstVazio},        {"00", cst00}, {"10", cst10}, {"20", cst20}, {"30", cst30}, {"40", cst40},
    {"41", cst41},         {"45", cst45}, {"50", cst50}, {"51", cst51}, {"60", cst60}, {"70", cst70},
    {"80", cst80},         {"81", cst81}, {"90", cst90}, {"91", cstICMSOutraUF}, {"SN", cstICMSSN},
    {"10part", cstPart10}, {"90part", cstPart90}, {"41rep", cstRep41}, {"60rep", cstRep60}, {"02", cst02},
    {"15", cst15},         {"53", cst53}, {"61", cst61}};
// For lookup by value only: "06" stands for cst40, cst41 and cst50, so reading it back would give
// just the last of them. Statuses without a row, such as cst45, cstICMSSN and cstVazio, have no
// identifier and give "".
constexpr LinhaCodigo kCSTIcmsIdGrupo[] = {
    {"02", cst00},     {"03", cst10},      {"04", cst20},     {"05", cst30},     {"06", cst40},  {"06", cst41},
    {"06", cst50},     {"07", cst51},      {"08", cst60},     {"09", cst70},     {"10", cst80},  {"11", cst81},
    {"12", cst90},     {"10a", cstPart10}, {"10a", cstPart90}, {"10b", cstRep41}, {"10b", cstRep60},
    {"13", cst02},     {"14", cst15},      {"15", cst53},     {"16", cst61}};
constexpr LinhaCodigo kCSOSNIcms[] = {{"", csosnVazio},     {"101", csosn101}, {"102", csosn102}, {"103", csosn103},
                                      {"201", csosn201},    {"202", csosn202}, {"203", csosn203}, {"300", csosn300},
                                      {"400", csosn400},    {"500", csosn500}, {"900", csosn900}};
// The empty text has its own row at the end, so it reads as dbiNenhum with ok true, while an
// unknown "8" falls back to the first row, dbiMargemValorAgregado, with ok false.
constexpr LinhaCodigo kDeterminacaoBaseIcms[] = {{"0", dbiMargemValorAgregado}, {"1", dbiPauta},
                                                 {"2", dbiPrecoTabelado}, {"3", dbiValorOperacao}, {"", dbiNenhum}};
// Here the empty text maps to the not-informed value, since "0" is a real code (dbisPrecoTabelado)
// and must not be produced by a missing one.
constexpr LinhaCodigo kDeterminacaoBaseIcmsST[] = {
    {"0", dbisPrecoTabelado}, {"1", dbisListaNegativa}, {"2", dbisListaPositiva}, {"3", dbisListaNeutra},
    {"4", dbisMargemValorAgregado}, {"5", dbisPauta}, {"6", dbisValordaOperacao}, {"", k255}};
// The codes have gaps, from 12 to 16 and from 16 to 90. A code inside a gap, "13" for example,
// gives mdiTaxi with ok false, whereas an empty text is accepted as not informed.
constexpr LinhaCodigo kMotivoDesoneracaoICMS[] = {
    {"1", mdiTaxi},           {"2", mdiDeficienteFisico},      {"3", mdiProdutorAgropecuario},
    {"4", mdiFrotistaLocadora}, {"5", mdiDiplomaticoConsular}, {"6", mdiAmazoniaLivreComercio},
    {"7", mdiSuframa},        {"8", mdiVendaOrgaosPublicos},   {"9", mdiOutros},
    {"10", mdiDeficienteCondutor}, {"11", mdiDeficienteNaoCondutor}, {"12", mdiOrgaoFomento},
    {"16", mdiOlimpiadaRio2016}, {"90", mdiSolicitadoFisco}, {"", k255}};
// Three states, so that an absent indicator is not confused with an explicit "0": "" gives
// tieNenhum, "0" gives tieNao.
constexpr LinhaCodigo kIndicadorEx[] = {{"", tieNenhum}, {"1", tieSim}, {"0", tieNao}};
constexpr LinhaCodigo kMotRedAdRem[] = {{"1", motTranspColetivo}, {"9", motOutros}};
// The rows are not in numeric order, which does no harm as each code and each value stands once.
// The first row still matters: it makes ipi00 the fallback.
constexpr LinhaCodigo kCstIpi[] = {{"00", ipi00}, {"49", ipi49}, {"50", ipi50}, {"99", ipi99}, {"01", ipi01},
                                   {"02", ipi02}, {"03", ipi03}, {"04", ipi04}, {"05", ipi05}, {"51", ipi51},
                                   {"52", ipi52}, {"53", ipi53}, {"54", ipi54}, {"55", ipi55}};
// PIS and COFINS share their codes; the members of both follow this order.
constexpr std::string_view kCodigosPisCofins[] = {"01", "02", "03", "04", "05", "06", "07", "08", "09", "49", "50",
                                                  "51", "52", "53", "54", "55", "56", "60", "61", "62", "63", "64",
                                                  "65", "66", "67", "70", "71", "72", "73", "74", "75", "98", "99"};
// Built at compile time, the value of each row being its index: "49" is the tenth text and gets 9,
// "99" is the thirty-third and gets 32. A code inserted in the middle shifts all later values, so
// both enumerations must receive the new member at the same place.
constexpr auto kCstPisCofins = [] {
    std::array<LinhaCodigo, std::size(kCodigosPisCofins)> t{};
    for (size_t i = 0; i < t.size(); ++i) t[i] = {kCodigosPisCofins[i], int(i)};
    return t;
}();
// Compares sizes only, through the last member of each enumeration. It stops the build when a code
// or a member is added on one side alone, but two members in swapped order would pass it.
static_assert(kCstPisCofins.size() == size_t(pis99) + 1 && kCstPisCofins.size() == size_t(cof99) + 1);
constexpr LinhaCodigo kIndSomaPISST[] = {{"", ispNenhum}, {"0", ispPISSTNaoCompoe}, {"1", ispPISSTCompoe}};
constexpr LinhaCodigo kIndSomaCOFINSST[] = {{"", iscNenhum}, {"0", iscCOFINSSTNaoCompoe}, {"1", iscCOFINSSTCompoe}};
// The order of the two crtRegimeNormal rows decides the written code: "3" comes after "", so "3"
// is what a lookup by value returns. Both texts are accepted in reading.
constexpr LinhaCodigo kCRT[] = {{"", crtRegimeNormal}, {"1", crtSimplesNacional}, {"2", crtSimplesExcessoReceita},
                                {"3", crtRegimeNormal}, {"4", crtMEI}};
// "0" and "3" both read as RTRegimeNormal, but a lookup by value returns "3", the later row; a
// document read with "0" is not written back with "0".
constexpr LinhaCodigo kRegTrib[] = {{"0", RTRegimeNormal}, {"1", RTSimplesNacional}, {"3", RTRegimeNormal}};
constexpr LinhaCodigo kIndicadorTotal[] = {{"0", itNaoSomaTotalNFe}, {"1", itSomaTotalNFe}};
constexpr LinhaCodigo kIndISS[] = {{"1", iiExigivel},  {"2", iiNaoIncidencia}, {"3", iiIsencao},
                                   {"4", iiExportacao}, {"5", iiImunidade},     {"6", iiExigSuspDecisaoJudicial},
                                   {"7", iiExigSuspProcessoAdm}};
// Letter codes, and the comparison ignores case, so "r" reads as ISSQNcSitTribRETIDA just as "R"
// does.
constexpr LinhaCodigo kISSQNcSitTrib[] = {{"", ISSQNcSitTribVazio}, {"N", ISSQNcSitTribNORMAL},
                                          {"R", ISSQNcSitTribRETIDA}, {"S", ISSQNcSitTribSUBSTITUTA},
                                          {"I", ISSQNcSitTribISENTA}};
constexpr LinhaCodigo kRegTribISSQN[] = {{"0", RTISSNenhum},      {"1", RTISSMicroempresaMunicipal},
                                         {"2", RTISSEstimativa},  {"3", RTISSSociedadeProfissionais},
                                         {"4", RTISSCooperativa}, {"5", RTISSMEI}, {"6", RTISSMEEPP}};
constexpr LinhaCodigo kIndIncentivo[] = {{"1", iiSim}, {"2", iiNao}};
constexpr LinhaCodigo kIndRatISSQN[] = {{"S", irSim}, {"N", irNao}};

// ---- Payment, card and CF-e item
constexpr LinhaCodigo kIndicadorPagamento[] = {{"0", ipVista}, {"1", ipPrazo}, {"2", ipOutras}, {"", ipNenhum}};
// The two-digit texts must match whole: "1" finds no row and falls back to fpDinheiro with ok
// false. Every form listed here also needs a row in kFormaPagamentoDescricao, or its description
// comes out empty.
constexpr LinhaCodigo kFormaPagamento[] = {
    {"01", fpDinheiro},          {"02", fpCheque},           {"03", fpCartaoCredito},
    {"04", fpCartaoDebito},      {"05", fpCreditoLoja},      {"10", fpValeAlimentacao},
    {"11", fpValeRefeicao},      {"12", fpValePresente},     {"13", fpValeCombustivel},
    {"14", fpDuplicataMercantil}, {"15", fpBoletoBancario},  {"16", fpDepositoBancario},
    {"17", fpPagamentoInstantaneo}, {"18", fpTransfBancario}, {"19", fpProgramaFidelidade},
    {"90", fpSemPagamento},      {"98", fpRegimeEspecial},   {"99", fpOutro},
    {"20", fpPagamentoInstantaneoEstatico}, {"21", fpCreditoEmLojaPorDevolucao}, {"22", fpFalhaHardware}};
// Searched by value, never by text, so the wording can change without affecting what is read. The
// texts are UTF-8.
constexpr LinhaCodigo kFormaPagamentoDescricao[] = {
    {"Dinheiro", fpDinheiro},
    {"Cheque", fpCheque},
    {"Cartão de Crédito", fpCartaoCredito},
    {"Cartão de Débito", fpCartaoDebito},
    {"Cartão da Loja (Private Label)", fpCreditoLoja},
    {"Vale Alimentação", fpValeAlimentacao},
    {"Vale Refeição", fpValeRefeicao},
    {"Vale Presente", fpValePresente},
    {"Vale Combustível", fpValeCombustivel},
    {"Duplicata Mercantil", fpDuplicataMercantil},
    {"Boleto Bancário", fpBoletoBancario},
    {"Deposito Bancário", fpDepositoBancario},
    {"PIX - Dinâmico", fpPagamentoInstantaneo},
    {"Transferência Bancária", fpTransfBancario},
    {"Programa Fidelidade", fpProgramaFidelidade},
    {"Sem Pagamento", fpSemPagamento},
    {"Regime Especial NFF", fpRegimeEspecial},
    {"Outro", fpOutro},
    {"PIX - Estático", fpPagamentoInstantaneoEstatico},
    {"Crédito em Loja", fpCreditoEmLojaPorDevolucao},
    {"Falha de hardware do sistema emissor", fpFalhaHardware}};

// One card brand: its code and its printed name. The enumeration value is not stored, because the
// position in kBandeiras stands for it.
struct Bandeira {
    std::string_view Codigo;
    std::string_view Nome;
};
// The order is binding. kBandeiraCartao numbers the rows by position and BandeiraCartaoToDescricao
// uses the value as an index, so "01" is 0, "27" is 26 and "99" is 27.
constexpr Bandeira kBandeiras[] = {
    {"01", "Visa"},     {"02", "MasterCard"}, {"03", "AmericanExpress"}, {"04", "Sorocred"}, {"05", "Diners Club"},
    {"06", "Elo"},      {"07", "Hipercard"},  {"08", "Aura"},            {"09", "Cabal"},    {"10", "Alelo"},
    {"11", "BanesCard"}, {"12", "CalCard"},   {"13", "Credz"},           {"14", "Discover"}, {"15", "GoodCard"},
    {"16", "GreenCard"}, {"17", "Hiper"},     {"18", "JcB"},             {"19", "Mais"},     {"20", "MaxVan"},
    {"21", "Policard"}, {"22", "RedeCompras"}, {"23", "Sodexo"},         {"24", "ValeCard"}, {"25", "Verocheque"},
    {"26", "VR"},       {"27", "Ticket"},     {"99", "Outros"}};
// Ties the last row to bcOutros: a brand added to the table but not to the enumeration, or the
// reverse, stops the build. The order of the others is not checked.
static_assert(std::size(kBandeiras) == size_t(bcOutros) + 1);
// Derives the code table from kBandeiras so that the codes are kept in one place. The array has
// one element more than there are brands; it takes the empty text, which makes a missing brand a
// valid reading instead of a fallback to "01".
constexpr auto kBandeiraCartao = [] {
    std::array<LinhaCodigo, std::size(kBandeiras) + 1> t{};
    for (size_t i = 0; i < std::size(kBandeiras); ++i) t[i] = {kBandeiras[i].Codigo, int(i)};
    t.back() = {"", k255};
    return t;
}();
constexpr LinhaCodigo kTpIntegra[] = {{"", tiNaoInformado}, {"1", tiPagIntegrado}, {"2", tiPagNaoIntegrado}};
// A narrower list than kFormaPagamento: "14", "20", "21", "22" and "98" have no row here and give
// mpDinheiro with ok false.
constexpr LinhaCodigo kCodigoMP[] = {
    {"01", mpDinheiro},       {"02", mpCheque},           {"03", mpCartaodeCredito},   {"04", mpCartaodeDebito},
    {"05", mpCreditoLoja},    {"10", mpValeAlimentacao},  {"11", mpValeRefeicao},      {"12", mpValePresente},
    {"13", mpValeCombustivel}, {"15", mpBoletoBancario},  {"16", mpDepositoBancario},  {"17", mpPagamentoInstantaneo},
    {"18", mpTransfBancario}, {"19", mpProgramaFidelidade}, {"90", mpSemPagamento},    {"99", mpOutros}};
// Worded separately from kFormaPagamentoDescricao and different in places: mpCreditoLoja prints
// "Crédito Loja", fpCreditoLoja "Cartão da Loja (Private Label)". A change to one table does not
// reach the other.
constexpr LinhaCodigo kCodigoMPDescricao[] = {
    {"Dinheiro", mpDinheiro},
    {"Cheque", mpCheque},
    {"Cartão de Crédito", mpCartaodeCredito},
    {"Cartão de Débito", mpCartaodeDebito},
    {"Crédito Loja", mpCreditoLoja},
    {"Vale Alimentação", mpValeAlimentacao},
    {"Vale Refeição", mpValeRefeicao},
    {"Vale Presente", mpValePresente},
    {"Vale Combustível", mpValeCombustivel},
    {"Boleto Bancário", mpBoletoBancario},
    {"Depósito Bancário", mpDepositoBancario},
    {"Pagamento Instantâneo (PIX)", mpPagamentoInstantaneo},
    {"Transferência Bancária", mpTransfBancario},
    {"Programa de Fidelidade", mpProgramaFidelidade},
    {"Sem Pagamento", mpSemPagamento},
    {"Outros", mpOutros}};
constexpr LinhaCodigo kIndRegra[] = {{"A", irArredondamento}, {"T", irTruncamento}};

// ---- Freight, import, vehicle and legal references
constexpr LinhaCodigo kModalidadeFrete[] = {{"0", mfContaEmitente},   {"1", mfContaDestinatario},
                                            {"2", mfContaTerceiros},  {"3", mfProprioRemetente},
                                            {"4", mfProprioDestinatario}, {"9", mfSemFrete}};
constexpr LinhaCodigo kTipoViaTransp[] = {{"1", tvMaritima},    {"2", tvFluvial},           {"3", tvLacustre},
                                          {"4", tvAerea},       {"5", tvPostal},            {"6", tvFerroviaria},
                                          {"7", tvRodoviaria},  {"8", tvConduto},           {"9", tvMeiosProprios},
                                          {"10", tvEntradaSaidaFicta}, {"11", tvCourier},   {"12", tvEmMaos},
                                          {"13", tvPorReboque}};
constexpr LinhaCodigo kTipoIntermedio[] = {{"1", tiContaPropria}, {"2", tiContaOrdem}, {"3", tiEncomenda}};
// "0" stands last, so an unknown code falls back to toVendaConcessionaria, not to toOutros.
constexpr LinhaCodigo kTipoOperacao[] = {{"1", toVendaConcessionaria}, {"2", toFaturamentoDireto},
                                         {"3", toVendaDireta}, {"0", toOutros}};
// The printed text repeats the code in front of the words, so a changed code in kTipoOperacao has
// to be changed here as well. The other printed tables that begin with a number follow the same
// rule.
constexpr LinhaCodigo kTipoOperacaoDescricao[] = {{"1-VENDA CONCESSIONÁRIA", toVendaConcessionaria},
                                                  {"2-FAT. DIRETO CONS. FINAL", toFaturamentoDireto},
                                                  {"3-VENDA DIRETA", toVendaDireta},
                                                  {"0-OUTROS", toOutros}};
constexpr LinhaCodigo kCondicaoVeiculo[] = {{"1", cvAcabado}, {"2", cvInacabado}, {"3", cvSemiAcabado}};
constexpr LinhaCodigo kCondicaoVeiculoDescricao[] = {
    {"1-ACABADO", cvAcabado}, {"2-INACABADO", cvInacabado}, {"3-SEMI-ACABADO", cvSemiAcabado}};
constexpr LinhaCodigo kTipoArma[] = {{"0", taUsoPermitido}, {"1", taUsoRestrito}};
constexpr LinhaCodigo kTipoArmaDescricao[] = {{"0-USO PERMITIDO", taUsoPermitido}, {"1-USO RESTRITO", taUsoRestrito}};
// With the empty row last, a missing indicator gives ieNenhum and ok true, but an unknown letter
// gives ieRelevante and ok false.
constexpr LinhaCodigo kIndEscala[] = {{"S", ieRelevante}, {"N", ieNaoRelevante}, {"", ieNenhum}};
constexpr LinhaCodigo kECFModRef[] = {{"", ECFModRefVazio}, {"2B", ECFModRef2B}, {"2C", ECFModRef2C},
                                      {"2D", ECFModRef2D}};
constexpr LinhaCodigo kIndicadorProcesso[] = {{"0", ipSEFAZ},    {"1", ipJusticaFederal}, {"2", ipJusticaEstadual},
                                              {"3", ipSecexRFB}, {"4", ipCONFAZ},         {"9", ipOutros}};
constexpr LinhaCodigo kIndicadorProcessoDescricao[] = {
    {"SEFAZ", ipSEFAZ},         {"JUSTIÇA FEDERAL", ipJusticaFederal}, {"JUSTIÇA ESTADUAL", ipJusticaEstadual},
    {"SECEX / RFB", ipSecexRFB}, {"CONFAZ", ipCONFAZ},                 {"OUTROS", ipOutros}};
constexpr LinhaCodigo kTpAto[] = {{"", taNenhum},           {"08", taTermoAcordo},   {"10", taRegimeEspecial},
                                  {"12", taAutorizacaoEspecifica}, {"14", taAjusteSNIEF}, {"15", taConvenioICMS}};
// A mere two codes and no empty row: a missing indicator counts as unknown and gives iiNacional
// with ok false.
constexpr LinhaCodigo kIndImport[] = {{"0", iiNacional}, {"1", iiImportado}};

// Printed vehicle texts, by number.
constexpr LinhaCodigo kRestricaoVeiculo[] = {{"0-NÃO HÁ", 0}, {"1-ALIENAÇÃO FIDUCIÁRIA", 1},
                                             {"2-RESERVA DE DOMICÍLIO", 2}, {"3-RESERVA DE DOMÍNIO", 3},
                                             {"4-PENHOR DE VEÍCULOS", 4}, {"9-OUTRAS", 9}};
// The number appears twice in each row, padded in the text and plain as the value; only the plain
// one is searched. The vehicle tables hold bare numbers, as no enumeration stands behind them.
constexpr LinhaCodigo kEspecieVeiculo[] = {{"01-PASSAGEIRO", 1}, {"02-CARGA", 2},    {"03-MISTO", 3},
                                           {"04-CORRIDA", 4},    {"05-TRAÇÃO", 5},  {"06-ESPECIAL", 6},
                                           {"07-COLEÇÃO", 7}};
constexpr LinhaCodigo kTipoVeiculo[] = {
    {"01-BICICLETA", 1},        {"02-CICLOMOTOR", 2},      {"03-MOTONETA", 3},          {"04-MOTOCICLETA", 4},
    {"05-TRICICLO", 5},         {"06-AUTOMÓVEL", 6},       {"07-MICROONIBUS", 7},       {"08-ONIBUS", 8},
    {"09-BONDE", 9},            {"10-REBOQUE", 10},        {"11-SEMI-REBOQUE", 11},     {"12-CHARRETE", 12},
    {"13-CAMIONETA", 13},       {"14-CAMINHÃO", 14},       {"15-CARROÇA", 15},          {"16-CARRO DE MÃO", 16},
    {"17-CAMINHÃO TRATOR", 17}, {"18-TRATOR DE RODAS", 18}, {"19-TRATOR DE ESTEIRAS", 19}, {"20-TRATOR MISTO", 20},
    {"21-QUADRICICLO", 21},     {"22-CHASSI/PLATAFORMA", 22}, {"23-CAMINHONETE", 23},   {"24-SIDE-CAR", 24},
    {"25-UTILITÁRIO", 25},      {"26-MOTOR-CASA", 26}};
constexpr LinhaCodigo kCorVeiculo[] = {
    {"01-AMARELO", 1},  {"02-AZUL", 2},   {"03-BEGE", 3},   {"04-BRANCA", 4},   {"05-CINZA", 5},
    {"06-DOURADA", 6},  {"07-GRENÁ", 7},  {"08-LARANJA", 8}, {"09-MARROM", 9},  {"10-PRATA", 10},
    {"11-PRETA", 11},   {"12-ROSA", 12},  {"13-ROXA", 13},  {"14-VERDE", 14},   {"15-VERMELHA", 15},
    {"16-FANTASIA", 16}};
constexpr LinhaCodigo kCombustivelVeiculo[] = {
    {"01-ÁLCOOL", 1},            {"02-GASOLINA", 2},            {"03-DIESEL", 3},
    {"04-GASOGÊNIO", 4},         {"05-GÁS METANO", 5},          {"06-ELETRICO/F INTERNA", 6},
    {"07-ELETRICO/F EXTERNA", 7}, {"08-GASOLINA/GNC", 8},       {"09-ÁLCOOL/GNC", 9},
    {"10-DIESEL / GNC", 10},     {"11-VIDE CAMPO OBSERVAÇÃO", 11}, {"12-ÁLCOOL/GNV", 12},
    {"13-GASOLINA/GNV", 13},     {"14-DIESEL/GNV", 14},         {"15-GÁS NATURAL VEICULAR", 15},
    {"16-ÁLCOOL/GASOLINA", 16},  {"17-GASOLINA/ÁLCOOL/GNV", 17}, {"18-GASOLINA/ELÉTRICO", 18}};

// A printed text by number, or the given text followed by the "undefined" word.
std::string DescricaoOu(int valor, std::span<const LinhaCodigo> tabela, const std::string& semTexto,
                        std::string_view indefinido) {
    // An empty result can mean "no row" only because none of the tables passed here has an empty
    // text; such a row would be printed as undefined.
    std::string texto = EnumeradoParaTexto(valor, tabela);
    return texto.empty() ? semTexto + std::string(indefinido) : texto;
}

}  // namespace

// Each line gives the macro a name, the enumeration and its table. A type whose reading and
// writing texts differ cannot be served by one table, which is why the ICMS CST has its two
// functions written out below.
VANTRE_PAR_CODIGO(TipoImpressao, TpcnTipoImpressao, kTipoImpressao)
VANTRE_PAR_CODIGO(TipoEmissao, TpcnTipoEmissao, kTipoEmissao)
VANTRE_PAR_CODIGO(TipoAmbiente, TpcnTipoAmbiente, kTipoAmbiente)
VANTRE_PAR_CODIGO(ProcessoEmissao, TpcnProcessoEmissao, kProcessoEmissao)
VANTRE_PAR_CODIGO(TipoNFe, TpcnTipoNFe, kTipoNFe)
VANTRE_PAR_CODIGO(ModeloDF, TpcnModeloDF, kModeloDF)
VANTRE_PAR_CODIGO(FinalidadeNFe, TpcnFinalidadeNFe, kFinalidadeNFe)
VANTRE_PAR_CODIGO(DestinoOperacao, TpcnDestinoOperacao, kDestinoOperacao)
VANTRE_PAR_CODIGO(ConsumidorFinal, TpcnConsumidorFinal, kConsumidorFinal)
VANTRE_PAR_CODIGO(PresencaComprador, TpcnPresencaComprador, kPresencaComprador)
VANTRE_PAR_CODIGO(IndIntermed, TindIntermed, kIndIntermed)
VANTRE_PAR_CODIGO(IndIEDest, TpcnindIEDest, kIndIEDest)

std::string ModeloDFToPrefixo(TpcnModeloDF v) { return v == moNFCe ? "NFCe" : "NFe"; }
std::string VersaoDFToStr(TpcnVersaoDF v) { return EnumeradoParaTexto(v, kVersaoDF); }

// The counterpart of VersaoDFToStr for callers that need a number. The 0 after the switch is
// reached only by a value outside the four members.
double VersaoDFToDbl(TpcnVersaoDF v) {
    switch (v) {
        case ve200: return 2;
        case ve300: return 3;
        case ve310: return 3.1;
        case ve400: return 4;
    }
    return 0;
}

TpcnVersaoDF DblToVersaoDF(bool& ok, double versao) {
    ok = true;
    const long double v = versao;  // compared in extended precision: the double 3.1 already counts as 3.10
    // NaN needs its own test: each comparison with it is false, so it would otherwise slip through
    // all the limits and come out as ve400.
    if (std::isnan(versao) || v < 3.0L) return ve200;
    if (v < 3.1L) return ve300;
    // The steps rely on their ascending order, each one having ruled out the values below its
    // lower limit. The double 3.1 lies slightly above the decimal value, so it passes the 3.1L
    // test and arrives here as ve310.
    if (v < 4.0L) return ve310;
    return ve400;
}

std::string VersaoQrCodeToStr(TpcnVersaoQrCode v) { return EnumeradoParaTexto(v, kVersaoQrCode); }

double VersaoQrCodeToDbl(TpcnVersaoQrCode v) {
    switch (v) {
        case veqr000: return 0;
        case veqr100: return 1;
        case veqr200: return 2;
    }
    return 0;
}

// Compares exactly, without the case folding of the code tables: "SP" gives 35, "sp" gives -1. No
// state has a negative code, so -1 is a clear sign of failure.
int UFToCUF(std::string_view uf) {
    for (const LinhaUF& l : kUFs)
        if (l.UF == uf) return l.Codigo;
    return -1;
}

// The reverse search; 35 gives "SP", and a number that belongs to no state gives "".
std::string CUFToUF(int cUF) {
    for (const LinhaUF& l : kUFs)
        if (l.Codigo == cUF) return std::string(l.UF);
    return "";
}

VANTRE_PAR_CODIGO(OrigemMercadoria, TpcnOrigemMercadoria, kOrigemMercadoria)

std::string CSTIcmsToStr(TpcnCSTIcms v) { return EnumeradoParaTexto(v, kCSTIcmsEscrita); }
// Reads with kCSTIcmsLeitura while the function above writes with kCSTIcmsEscrita; exchanging the
// tables would break the partition and pass-on statuses. An unknown text gives cstVazio, as ""
// does, but with ok false.
TpcnCSTIcms StrToCSTIcms(bool& ok, std::string_view s) {
    return TpcnCSTIcms(TextoParaEnumerado(ok, s, kCSTIcmsLeitura));
}
std::string CSTIcmsToIdGrupo(TpcnCSTIcms v) { return EnumeradoParaTexto(v, kCSTIcmsIdGrupo); }

VANTRE_PAR_CODIGO(CSOSNIcms, TpcnCSOSNIcms, kCSOSNIcms)

std::string CSOSNIcmsToGrupoICMSSN(TpcnCSOSNIcms v) {
    // Several codes share one group, named after its lowest member: 103, 300 and 400 go to "102",
    // and 203 to "202". The empty code belongs to none and gives "".
    switch (v) {
        case csosn101: return "101";
        case csosn102: case csosn103: case csosn300: case csosn400: return "102";
        case csosn201: return "201";
        case csosn202: case csosn203: return "202";
        case csosn500: return "500";
        case csosn900: return "900";
        default: return "";
    }
}

// Same grouping as CSOSNIcmsToGrupoICMSSN, with the identifiers going on from the "10a" and "10b"
// of kCSTIcmsIdGrupo. A new code must be placed in both switches, or its group and its identifier
// will disagree.
std::string CSOSNIcmsToIdGrupo(TpcnCSOSNIcms v) {
    switch (v) {
        case csosn101: return "10c";
        case csosn102: case csosn103: case csosn300: case csosn400: return "10d";
        case csosn201: return "10e";
        case csosn202: case csosn203: return "10f";
        case csosn500: return "10g";
        case csosn900: return "10h";
        default: return "";
    }
}

VANTRE_PAR_CODIGO(DeterminacaoBaseIcms, TpcnDeterminacaoBaseIcms, kDeterminacaoBaseIcms)
VANTRE_PAR_CODIGO(DeterminacaoBaseIcmsST, TpcnDeterminacaoBaseIcmsST, kDeterminacaoBaseIcmsST)
VANTRE_PAR_CODIGO(MotivoDesoneracaoICMS, TpcnMotivoDesoneracaoICMS, kMotivoDesoneracaoICMS)
VANTRE_PAR_CODIGO(IndicadorEx, TIndicadorEx, kIndicadorEx)
VANTRE_PAR_CODIGO(MotRedAdRem, TmotRedAdRem, kMotRedAdRem)
VANTRE_PAR_CODIGO(CstIpi, TpcnCstIpi, kCstIpi)
VANTRE_PAR_CODIGO(CstPis, TpcnCstPis, kCstPisCofins)
VANTRE_PAR_CODIGO(CstCofins, TpcnCstCofins, kCstPisCofins)
VANTRE_PAR_CODIGO(IndSomaPISST, TIndSomaPISST, kIndSomaPISST)
VANTRE_PAR_CODIGO(IndSomaCOFINSST, TIndSomaCOFINSST, kIndSomaCOFINSST)
VANTRE_PAR_CODIGO(CRT, TpcnCRT, kCRT)
VANTRE_PAR_CODIGO(RegTrib, TpcnRegTrib, kRegTrib)
VANTRE_PAR_CODIGO(IndicadorTotal, TpcnIndicadorTotal, kIndicadorTotal)
VANTRE_PAR_CODIGO(IndISS, TpcnindISS, kIndISS)
VANTRE_PAR_CODIGO(ISSQNcSitTrib, TpcnISSQNcSitTrib, kISSQNcSitTrib)
VANTRE_PAR_CODIGO(RegTribISSQN, TpcnRegTribISSQN, kRegTribISSQN)
VANTRE_PAR_CODIGO(IndIncentivo, TpcnindIncentivo, kIndIncentivo)
VANTRE_PAR_CODIGO(IndRatISSQN, TpcnindRatISSQN, kIndRatISSQN)

VANTRE_PAR_CODIGO(IndicadorPagamento, TpcnIndicadorPagamento, kIndicadorPagamento)
VANTRE_PAR_CODIGO(FormaPagamento, TpcnFormaPagamento, kFormaPagamento)

std::string FormaPagamentoToDescricao(TpcnFormaPagamento v, const std::string& xPag) {
    // The free text replaces the standard wording for fpOutro alone; with another form of payment
    // it is ignored, and an empty one leaves "Outro".
    if (v == fpOutro && !xPag.empty()) return xPag;
    return EnumeradoParaTexto(v, kFormaPagamentoDescricao);
}

VANTRE_PAR_CODIGO(BandeiraCartao, TpcnBandeiraCartao, kBandeiraCartao)

std::string BandeiraCartaoToDescricao(TpcnBandeiraCartao v) {
    // The cast makes a negative value huge, so this single test covers both ends. The not-informed
    // value has no entry among the names; past the last brand the result is "".
    return size_t(v) < std::size(kBandeiras) ? std::string(kBandeiras[v].Nome) : std::string();
}

VANTRE_PAR_CODIGO(TpIntegra, TtpIntegra, kTpIntegra)
VANTRE_PAR_CODIGO(CodigoMP, TpcnCodigoMP, kCodigoMP)
std::string CodigoMPToDescricao(TpcnCodigoMP v) { return EnumeradoParaTexto(v, kCodigoMPDescricao); }
VANTRE_PAR_CODIGO(IndRegra, TpcnindRegra, kIndRegra)

VANTRE_PAR_CODIGO(ModalidadeFrete, TpcnModalidadeFrete, kModalidadeFrete)

std::string ModalidadeFreteToDescricao(TpcnModalidadeFrete v, TpcnVersaoDF versao) {
    // The version affects just the first two wordings: code 0 prints "0 - REMETENTE" in 4.00 and
    // "0 - EMITENTE" before it, code 1 likewise. The other texts are common to the versions.
    const bool v400 = versao == ve400;
    // Depends on the versions being declared in ascending order. A value above ve400 gets no text
    // at all, even for the codes whose wording does not vary.
    if (versao > ve400) return "";
    switch (v) {
        case mfContaEmitente: return v400 ? "0 - REMETENTE" : "0 - EMITENTE";
        case mfContaDestinatario: return v400 ? "1 - DESTINATARIO" : "1 - DEST/REM";
        case mfContaTerceiros: return "2 - TERCEIROS";
        case mfProprioRemetente: return "3 - PROP/REMT";
        case mfProprioDestinatario: return "4 - PROP/DEST";
        case mfSemFrete: return "9 - SEM FRETE";
    }
    return "";
}

VANTRE_PAR_CODIGO(TipoViaTransp, TpcnTipoViaTransp, kTipoViaTransp)
VANTRE_PAR_CODIGO(TipoIntermedio, TpcnTipoIntermedio, kTipoIntermedio)
VANTRE_PAR_CODIGO(TipoOperacao, TpcnTipoOperacao, kTipoOperacao)
std::string TipoOperacaoToDescricao(TpcnTipoOperacao v) { return EnumeradoParaTexto(v, kTipoOperacaoDescricao); }
VANTRE_PAR_CODIGO(CondicaoVeiculo, TpcnCondicaoVeiculo, kCondicaoVeiculo)
std::string CondicaoVeiculoToDescricao(TpcnCondicaoVeiculo v) {
    return EnumeradoParaTexto(v, kCondicaoVeiculoDescricao);
}
VANTRE_PAR_CODIGO(TipoArma, TpcnTipoArma, kTipoArma)
std::string TipoArmaToDescricao(TpcnTipoArma v) { return EnumeradoParaTexto(v, kTipoArmaDescricao); }
VANTRE_PAR_CODIGO(IndEscala, TpcnIndEscala, kIndEscala)
VANTRE_PAR_CODIGO(ECFModRef, TpcnECFModRef, kECFModRef)
VANTRE_PAR_CODIGO(IndicadorProcesso, TpcnIndicadorProcesso, kIndicadorProcesso)
std::string IndicadorProcessoToDescricao(TpcnIndicadorProcesso v) {
    return EnumeradoParaTexto(v, kIndicadorProcessoDescricao);
}
VANTRE_PAR_CODIGO(TpAto, TtpAto, kTpAto)
VANTRE_PAR_CODIGO(IndImport, TindImport, kIndImport)

std::string RestricaoVeiculoToDescricao(int restricao) {
    // The number itself goes in front of the undefined word: 3 prints "3-RESERVA DE DOMÍNIO",
    // while 7 has no row and gives "7NÃO DEFINIDO". Zero is a real entry in this table, unlike in
    // the other vehicle tables.
    return DescricaoOu(restricao, kRestricaoVeiculo, IntToStr(restricao), "NÃO DEFINIDO");
}
std::string EspecieVeiculoToDescricao(int especie) {
    return DescricaoOu(especie, kEspecieVeiculo, IntToStr(especie), "NÃO DEFINIDA");
}
std::string TipoVeiculoToDescricao(int tipo) {
    return DescricaoOu(tipo, kTipoVeiculo, IntToStr(tipo), "NÃO DEFINIDO");
}
std::string CorVeiculoToDescricao(const std::string& cor) {
    // The colour arrives as text and is searched by its number, so "4" and "04" both print
    // "04-BRANCA". The default 0 matches no row, as the numbers start at 1, so a text that is not
    // a number comes back unchanged in front of the undefined word.
    return DescricaoOu(StrToIntDef(cor, 0), kCorVeiculo, cor, "NÃO DEFINIDA");
}
std::string CombustivelVeiculoToDescricao(const std::string& combustivel) {
    // Works as for the colour, 0 again being free in the table. The original text, not the
    // converted number, is repeated when no fuel matches, so what was informed stays visible.
    return DescricaoOu(StrToIntDef(combustivel, 0), kCombustivelVeiculo, combustivel, "NÃO DEFINIDO");
}
// Takes the capital letters only. Any other text, the empty one included, gives the undefined word
// alone, without repeating the input as the other vehicle descriptions do.
std::string VINToDescricao(const std::string& vin) {
    if (vin == "R") return "R-REMARCADO";
    if (vin == "N") return "N-NORMAL";
    return "NÃO DEFINIDA";
}

}  // namespace vantre
