/*
 * Turns the codes of fiscal documents into typed members and back. A text read from a document
 * goes through a StrTo function, which reports success in ok and gives a member; a ToStr function
 * later turns the member into text again. The shared functions work over rows of LinhaCodigo or a
 * plain list of texts, and VANTRE_PAR_CODIGO builds one such pair over one table. A failed read
 * still yields a usable-looking member, so callers test ok, or use TextoParaCodigo when the
 * default is good enough. Ordinals and codes are separate numberings, so values cross between them
 * through the functions and not by a cast.
 */
#pragma once
// The code tables of the fiscal documents: every fiscal enumeration with the code it is written
// as in XML and INI files, and back. Each table is an ordered list of rows (code, value): reading
// compares ignoring letter case without trimming and the last matching row wins; a failed read
// answers the first row's value with ok false; writing answers the code of the last row holding
// the value, or the empty text. No function here raises.
//
// Enumerations are one byte wide. In three tables (TpcnDeterminacaoBaseIcmsST,
// TpcnMotivoDesoneracaoICMS, TpcnBandeiraCartao) the ordinal 255, which is no member, stands for
// "not informed" (kNaoInformado255).

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace vantre {

// ---- The scheme every table shares -------------------------------------------------------

struct LinhaCodigo {
    // A view, not a copy: the characters must outlive the table. Rows written with string literals
    // meet this, while a row built from a temporary std::string would be left dangling.
    std::string_view Texto;
    // Held as int so that one row type serves all the enumerations: unscoped members convert to
    // int by themselves, and the reading side casts the result back to its own enumeration.
    int Valor;
};

// The caller casts the result to its enumeration, so the table passed must hold members of that
// same enumeration; the compiler cannot check this. The order of rows decides the results. The
// first row is also the default, so a table needs at least one row and its first row must be a
// sensible fallback. With kTipoAutor, the text "4" has no row and gives taEmpresaEmitente, the
// same value as "1"; only ok tells the two apart.
int TextoParaEnumerado(bool& ok, std::string_view s, std::span<const LinhaCodigo> tabela);
// An empty result means that the value has no row, which is normal for tables that cover part of
// an enumeration: with kSchemaEvento, schEnvCCe gives "e110110" but schNfe gives the empty text.
std::string EnumeradoParaTexto(int valor, std::span<const LinhaCodigo> tabela);
// Here the position in the list is the ordinal, with no value column to correct a slip. The texts
// must therefore stand in the exact order of the enumeration: for event types, teCancelamento has
// ordinal 2 and takes the third text, "110111".
std::string EnumeradoParaTextoPorIndice(int valor, std::span<const std::string_view> textos);

// The enumerations have a fixed underlying type of uint8_t, so a cast of 255 to one of them is
// well defined although no member has that value. Code that uses such a value as an array index
// must check its range first.
inline constexpr uint8_t kNaoInformado255 = 255;

// Defines the writing function NomeToStr and the reading function StrToNome of an enumeration over
// one table of LinhaCodigo rows (for the code-table units).
#define VANTRE_PAR_CODIGO(Nome, Enum, tabela)                                                   \
    std::string Nome##ToStr(Enum v) { return EnumeradoParaTexto(int(v), tabela); }              \
    Enum StrTo##Nome(bool& ok, std::string_view s) { return Enum(TextoParaEnumerado(ok, s, tabela)); }

// ---- Field kinds of the writer and the reader ---------------------------------------------

enum TpcnTipoCampo : uint8_t {
    // The ordinal says nothing about the number of decimals: tcDe2 is 5, tcDe8 is 11, tcDe10 is 12
    // and tcDe1 comes near the end as 22. Use CasasDecimais instead of arithmetic or a range test
    // on the members.
    tcStr, tcInt, tcDat, tcDatHor, tcEsp, tcDe2, tcDe3, tcDe4, tcDe5, tcDe6, tcDe7, tcDe8, tcDe10,
    tcHor, tcDatCFe, tcHorCFe, tcDatVcto, tcDatHorCFe, tcBoolStr, tcStrOrig, tcNumStr, tcInt64,
    tcDe1, tcDatBol
};
enum TpcnFormatoGravacao : uint8_t { fgXML, fgTXT };

// The decimal places of a decimal kind (tcDe1 ... tcDe10), -1 for the other kinds.
int CasasDecimais(TpcnTipoCampo tipo);

// ---- Setting enumerations (no code table) -------------------------------------------------

enum TpcnTagAssinatura : uint8_t { taSempre, taNunca, taSomenteSeAssinada, taSomenteParaNaoAssinada };
enum TForcarGeracaoTag : uint8_t { fgtNunca, fgtSomenteProducao, fgtSomenteHomologacao, fgtSempre };
enum TStatusDAZaNFe : uint8_t {
    stIdle, stNFeStatusServico, stNFeRecepcao, stNFeRetRecepcao, stNFeConsulta, stNFeCancelamento,
    stNFeInutilizacao, stNFeRecibo, stNFeCadastro, stNFeEmail, stNFeCCe, stNFeEvento, stConsNFeDest,
    stDownloadNFe, stAdmCSCNFCe, stDistDFeInt, stEnvioWebService
};
enum TPosRecibo : uint8_t { prCabecalho, prRodape, prEsquerda };
enum TPosReciboLayout : uint8_t { prlPadrao, prlBarra };
enum TpcnPercentualTributos : uint8_t { ptValorProdutos, ptValorNF, ptPersonalizado };
enum TpcnImprimeDescAcrescItem : uint8_t { idaiSempre, idaiNunca, idaiComValor };
enum TImprimirUnidQtdeValor : uint8_t { iuComercial, iuTributavel, iuComercialETributavel };
enum TpcnInformacoesDePagamento : uint8_t { eipNunca, eipAdicionais, eipQuadro };
// The affirmative member comes first, so a zero-initialised value means iirSim. A field of this
// type needs an explicit start value wherever "no" is the intended default; TpcnindIncentivo and
// TpcnindRatISSQN are ordered the same way.
enum TpcnindISSRet : uint8_t { iirSim, iirNao };

// ---- Identification and environment -------------------------------------------------------

enum TpcnTipoImpressao : uint8_t { tiSemGeracao, tiRetrato, tiPaisagem, tiSimplificado, tiNFCe, tiMsgEletronica };
enum TpcnTipoEmissao : uint8_t { teNormal, teContingencia, teSCAN, teDPEC, teFSDA, teSVCAN, teSVCRS, teSVCSP, teOffLine };
// These enumerations are unscoped, so their members share the namespace. The prefix ta alone
// serves TpcnTagAssinatura, TpcnTipoAmbiente, TpcnTipoArma and TtpAto here, and more types in
// pcnConversaoNFe.h. A new member needs a name that is unique across these headers, and a prefix
// does not prove which type a member belongs to.
enum TpcnTipoAmbiente : uint8_t { taProducao, taHomologacao };
enum TpcnProcessoEmissao : uint8_t { peAplicativoContribuinte, peAvulsaFisco, peAvulsaContribuinte, peContribuinteAplicativoFisco };
enum TpcnTipoNFe : uint8_t { tnEntrada, tnSaida };
enum TpcnModeloDF : uint8_t { moNFe, moNFCe };
enum TpcnFinalidadeNFe : uint8_t { fnNormal, fnComplementar, fnAjuste, fnDevolucao };
enum TpcnDestinoOperacao : uint8_t { doInterna, doInterestadual, doExterior };
enum TpcnConsumidorFinal : uint8_t { cfNao, cfConsumidorFinal };
enum TpcnPresencaComprador : uint8_t {
    pcNao, pcPresencial, pcInternet, pcTeleatendimento, pcEntregaDomicilio, pcPresencialForaEstabelecimento, pcOutros
};
enum TindIntermed : uint8_t { iiSemOperacao, iiOperacaoSemIntermediador, iiOperacaoComIntermediador };
enum TpcnindIEDest : uint8_t { inContribuinte, inIsento, inNaoContribuinte };
// Versions have no reader from text here. They come in as a number through DblToVersaoDF and go
// out as text or as a number.
enum TpcnVersaoDF : uint8_t { ve200, ve300, ve310, ve400 };
enum TpcnVersaoQrCode : uint8_t { veqr000, veqr100, veqr200 };

// The readers share one signature, a bool reference and then a text, so that any of them can be
// handed to TextoParaCodigo, which deduces the enumeration from the function pointer. Keep this
// shape when adding a pair.
std::string TipoImpressaoToStr(TpcnTipoImpressao v);
TpcnTipoImpressao StrToTipoImpressao(bool& ok, std::string_view s);
std::string TipoEmissaoToStr(TpcnTipoEmissao v);
TpcnTipoEmissao StrToTipoEmissao(bool& ok, std::string_view s);
std::string TipoAmbienteToStr(TpcnTipoAmbiente v);
TpcnTipoAmbiente StrToTipoAmbiente(bool& ok, std::string_view s);
std::string ProcessoEmissaoToStr(TpcnProcessoEmissao v);
TpcnProcessoEmissao StrToProcessoEmissao(bool& ok, std::string_view s);
std::string TipoNFeToStr(TpcnTipoNFe v);
TpcnTipoNFe StrToTipoNFe(bool& ok, std::string_view s);
std::string ModeloDFToStr(TpcnModeloDF v);
TpcnModeloDF StrToModeloDF(bool& ok, std::string_view s);
std::string ModeloDFToPrefixo(TpcnModeloDF v);  // "NFCe" for moNFCe, "NFe" for any other value
std::string FinalidadeNFeToStr(TpcnFinalidadeNFe v);
TpcnFinalidadeNFe StrToFinalidadeNFe(bool& ok, std::string_view s);
std::string DestinoOperacaoToStr(TpcnDestinoOperacao v);
TpcnDestinoOperacao StrToDestinoOperacao(bool& ok, std::string_view s);
std::string ConsumidorFinalToStr(TpcnConsumidorFinal v);
TpcnConsumidorFinal StrToConsumidorFinal(bool& ok, std::string_view s);
std::string PresencaCompradorToStr(TpcnPresencaComprador v);
TpcnPresencaComprador StrToPresencaComprador(bool& ok, std::string_view s);
std::string IndIntermedToStr(TindIntermed v);
TindIntermed StrToIndIntermed(bool& ok, std::string_view s);
std::string IndIEDestToStr(TpcnindIEDest v);
TpcnindIEDest StrToIndIEDest(bool& ok, std::string_view s);
std::string VersaoDFToStr(TpcnVersaoDF v);
double VersaoDFToDbl(TpcnVersaoDF v);
// Takes a number where the other readers take text, so it does not fit TextoParaCodigo and the
// caller has to supply its own ok.
TpcnVersaoDF DblToVersaoDF(bool& ok, double versao);
// The QR code version is only written: no function here reads it back.
std::string VersaoQrCodeToStr(TpcnVersaoQrCode v);
double VersaoQrCodeToDbl(TpcnVersaoQrCode v);

// State abbreviation and IBGE code: exact comparison (case counts), first match; -1 / "".
int UFToCUF(std::string_view uf);
// There is no ok flag in this pair, so the failure is the result itself and must be tested before
// use. As letter case counts, "sp" is not found where "SP" is; bring the abbreviation to upper
// case before calling UFToCUF.
std::string CUFToUF(int cUF);

// ---- Tax situations -------------------------------------------------------------------------

enum TpcnOrigemMercadoria : uint8_t {
    // The "empty" member comes last, with ordinal 10, so a zero-initialised origin is oeNacional
    // and not oeVazio. A field that may be absent has to be set to oeVazio explicitly.
    oeNacional, oeEstrangeiraImportacaoDireta, oeEstrangeiraAdquiridaBrasil, oeNacionalConteudoImportacaoSuperior40,
    oeNacionalProcessosBasicos, oeNacionalConteudoImportacaoInferiorIgual40, oeEstrangeiraImportacaoDiretaSemSimilar,
    oeEstrangeiraAdquiridaBrasilSemSimilar, oeNacionalConteudoImportacaoSuperior70, oeReservadoParaUsoFuturo, oeVazio
};
enum TpcnCSTIcms : uint8_t {
    // The members are not in code order: the first run goes up to cst90 at ordinal 13, special
    // groups follow, and later codes were placed behind them, so that cst02 is 21 and cst01 is 25.
    // Compare members one by one, since a test such as v < cst20 would miss cst02. The empty
    // member is cstVazio at 17, while zero is cst00, a real situation.
    cst00, cst10, cst20, cst30, cst40, cst41, cst45, cst50, cst51, cst60, cst70, cst80, cst81, cst90,
    cstPart10, cstPart90, cstRep41, cstVazio, cstICMSOutraUF, cstICMSSN, cstRep60, cst02, cst15, cst53, cst61,
    cst01, cst12, cst13, cst14, cst21, cst72, cst73, cst74
};
enum TpcnCSOSNIcms : uint8_t {
    // Unlike TpcnCSTIcms, this enumeration starts with its empty member, so a zero-initialised
    // value means that no code was given.
    csosnVazio, csosn101, csosn102, csosn103, csosn201, csosn202, csosn203, csosn300, csosn400, csosn500, csosn900
};
// Not interchangeable with TpcnDeterminacaoBaseIcmsST despite the similar names:
// dbiMargemValorAgregado is 0 and dbisMargemValorAgregado is 4, dbiPauta is 1 and dbisPauta is 5.
// Absence differs too, as this type has the member dbiNenhum and the other uses the value 255.
enum TpcnDeterminacaoBaseIcms : uint8_t { dbiMargemValorAgregado, dbiPauta, dbiPrecoTabelado, dbiValorOperacao, dbiNenhum };
enum TpcnDeterminacaoBaseIcmsST : uint8_t {
    dbisPrecoTabelado, dbisListaNegativa, dbisListaPositiva, dbisListaNeutra, dbisMargemValorAgregado, dbisPauta,
    dbisValordaOperacao
};
enum TpcnMotivoDesoneracaoICMS : uint8_t {
    // The members run from 0 to 13, so the "not informed" value 255 lies far outside them. A
    // switch over this type needs a path for it, and zero cannot stand for absence because it is
    // mdiTaxi.
    mdiTaxi, mdiDeficienteFisico, mdiProdutorAgropecuario, mdiFrotistaLocadora, mdiDiplomaticoConsular,
    mdiAmazoniaLivreComercio, mdiSuframa, mdiVendaOrgaosPublicos, mdiOutros, mdiDeficienteCondutor,
    mdiDeficienteNaoCondutor, mdiOrgaoFomento, mdiOlimpiadaRio2016, mdiSolicitadoFisco
};
enum TIndicadorEx : uint8_t { tieNenhum, tieSim, tieNao };
enum TmotRedAdRem : uint8_t { motTranspColetivo, motOutros };
enum TpcnCstIpi : uint8_t {
    // Four codes lead the list, out of numeric order: ipi00, ipi49, ipi50 and ipi99 have ordinals
    // 0 to 3, and ipi01 follows with 4. A range test misleads here: v >= ipi50 also accepts ipi01
    // to ipi05.
    ipi00, ipi49, ipi50, ipi99, ipi01, ipi02, ipi03, ipi04, ipi05, ipi51, ipi52, ipi53, ipi54, ipi55
};
enum TpcnCstPis : uint8_t {
    // The codes ascend, so ranges of members follow ranges of codes, but with gaps: pis09 is
    // ordinal 8, pis49 is 9 and pis99 is 32. TpcnCstCofins lists the same codes at the same
    // ordinals; a code added to one list alone would end that match.
    pis01, pis02, pis03, pis04, pis05, pis06, pis07, pis08, pis09, pis49, pis50, pis51, pis52, pis53, pis54,
    pis55, pis56, pis60, pis61, pis62, pis63, pis64, pis65, pis66, pis67, pis70, pis71, pis72, pis73, pis74,
    pis75, pis98, pis99
};
enum TpcnCstCofins : uint8_t {
    cof01, cof02, cof03, cof04, cof05, cof06, cof07, cof08, cof09, cof49, cof50, cof51, cof52, cof53, cof54,
    cof55, cof56, cof60, cof61, cof62, cof63, cof64, cof65, cof66, cof67, cof70, cof71, cof72, cof73, cof74,
    cof75, cof98, cof99
};
enum TIndSomaPISST : uint8_t { ispNenhum, ispPISSTNaoCompoe, ispPISSTCompoe };
enum TIndSomaCOFINSST : uint8_t { iscNenhum, iscCOFINSSTNaoCompoe, iscCOFINSSTCompoe };
enum TpcnCRT : uint8_t { crtSimplesNacional, crtSimplesExcessoReceita, crtRegimeNormal, crtMEI };
// A coarser split than TpcnCRT, with other ordinals: 1 is RTRegimeNormal here but
// crtSimplesExcessoReceita there. Map between the two by member, not by cast.
enum TpcnRegTrib : uint8_t { RTSimplesNacional, RTRegimeNormal };
enum TpcnIndicadorTotal : uint8_t { itSomaTotalNFe, itNaoSomaTotalNFe };
enum TpcnindISS : uint8_t {
    iiExigivel, iiNaoIncidencia, iiIsencao, iiExportacao, iiImunidade, iiExigSuspDecisaoJudicial, iiExigSuspProcessoAdm
};
enum TpcnISSQNcSitTrib : uint8_t {
    ISSQNcSitTribVazio, ISSQNcSitTribNORMAL, ISSQNcSitTribRETIDA, ISSQNcSitTribSUBSTITUTA, ISSQNcSitTribISENTA
};
enum TpcnRegTribISSQN : uint8_t {
    // The member for "none" is last, with ordinal 6, so a zero-initialised value is
    // RTISSMicroempresaMunicipal. Set RTISSNenhum explicitly where no regime applies.
    RTISSMicroempresaMunicipal, RTISSEstimativa, RTISSSociedadeProfissionais, RTISSCooperativa, RTISSMEI, RTISSMEEPP,
    RTISSNenhum
};
enum TpcnindIncentivo : uint8_t { iiSim, iiNao };
enum TpcnindRatISSQN : uint8_t { irSim, irNao };

std::string OrigemMercadoriaToStr(TpcnOrigemMercadoria v);
TpcnOrigemMercadoria StrToOrigemMercadoria(bool& ok, std::string_view s);
std::string CSTIcmsToStr(TpcnCSTIcms v);
TpcnCSTIcms StrToCSTIcms(bool& ok, std::string_view s);
std::string CSTIcmsToIdGrupo(TpcnCSTIcms v);
std::string CSOSNIcmsToStr(TpcnCSOSNIcms v);
TpcnCSOSNIcms StrToCSOSNIcms(bool& ok, std::string_view s);
std::string CSOSNIcmsToGrupoICMSSN(TpcnCSOSNIcms v);
std::string CSOSNIcmsToIdGrupo(TpcnCSOSNIcms v);
std::string DeterminacaoBaseIcmsToStr(TpcnDeterminacaoBaseIcms v);
TpcnDeterminacaoBaseIcms StrToDeterminacaoBaseIcms(bool& ok, std::string_view s);
std::string DeterminacaoBaseIcmsSTToStr(TpcnDeterminacaoBaseIcmsST v);
TpcnDeterminacaoBaseIcmsST StrToDeterminacaoBaseIcmsST(bool& ok, std::string_view s);
std::string MotivoDesoneracaoICMSToStr(TpcnMotivoDesoneracaoICMS v);
TpcnMotivoDesoneracaoICMS StrToMotivoDesoneracaoICMS(bool& ok, std::string_view s);
std::string IndicadorExToStr(TIndicadorEx v);
TIndicadorEx StrToIndicadorEx(bool& ok, std::string_view s);
std::string MotRedAdRemToStr(TmotRedAdRem v);
TmotRedAdRem StrToMotRedAdRem(bool& ok, std::string_view s);
std::string CstIpiToStr(TpcnCstIpi v);
TpcnCstIpi StrToCstIpi(bool& ok, std::string_view s);
std::string CstPisToStr(TpcnCstPis v);
TpcnCstPis StrToCstPis(bool& ok, std::string_view s);
std::string CstCofinsToStr(TpcnCstCofins v);
TpcnCstCofins StrToCstCofins(bool& ok, std::string_view s);
std::string IndSomaPISSTToStr(TIndSomaPISST v);
TIndSomaPISST StrToIndSomaPISST(bool& ok, std::string_view s);
std::string IndSomaCOFINSSTToStr(TIndSomaCOFINSST v);
TIndSomaCOFINSST StrToIndSomaCOFINSST(bool& ok, std::string_view s);
std::string CRTToStr(TpcnCRT v);
TpcnCRT StrToCRT(bool& ok, std::string_view s);
std::string RegTribToStr(TpcnRegTrib v);
TpcnRegTrib StrToRegTrib(bool& ok, std::string_view s);
std::string IndicadorTotalToStr(TpcnIndicadorTotal v);
TpcnIndicadorTotal StrToIndicadorTotal(bool& ok, std::string_view s);
std::string IndISSToStr(TpcnindISS v);
TpcnindISS StrToIndISS(bool& ok, std::string_view s);
std::string ISSQNcSitTribToStr(TpcnISSQNcSitTrib v);
TpcnISSQNcSitTrib StrToISSQNcSitTrib(bool& ok, std::string_view s);
std::string RegTribISSQNToStr(TpcnRegTribISSQN v);
TpcnRegTribISSQN StrToRegTribISSQN(bool& ok, std::string_view s);
std::string IndIncentivoToStr(TpcnindIncentivo v);
TpcnindIncentivo StrToIndIncentivo(bool& ok, std::string_view s);
std::string IndRatISSQNToStr(TpcnindRatISSQN v);
TpcnindRatISSQN StrToIndRatISSQN(bool& ok, std::string_view s);

// ---- Payment, card and CF-e item ----------------------------------------------------------

enum TpcnIndicadorPagamento : uint8_t { ipVista, ipPrazo, ipOutras, ipNenhum };
enum TpcnFormaPagamento : uint8_t {
    // Close to TpcnCodigoMP but not the same list. Both agree up to ordinal 8, the fuel voucher;
    // then fpDuplicataMercantil takes 9 here while mpBoletoBancario is 9 there, so later members
    // are shifted. Note also that fpOutro, at 17, is not the last member: three more follow it, so
    // it cannot serve as an upper bound.
    fpDinheiro, fpCheque, fpCartaoCredito, fpCartaoDebito, fpCreditoLoja, fpValeAlimentacao, fpValeRefeicao,
    fpValePresente, fpValeCombustivel, fpDuplicataMercantil, fpBoletoBancario, fpDepositoBancario,
    fpPagamentoInstantaneo, fpTransfBancario, fpProgramaFidelidade, fpSemPagamento, fpRegimeEspecial, fpOutro,
    fpPagamentoInstantaneoEstatico, fpCreditoEmLojaPorDevolucao, fpFalhaHardware
};
enum TpcnBandeiraCartao : uint8_t {
    // The members end with bcOutros at 27. The "not informed" value 255 is distinct from it:
    // bcOutros states a brand outside the list, while 255 states that no brand was given.
    bcVisa, bcMasterCard, bcAmericanExpress, bcSorocred, bcDinersClub, bcElo, bcHipercard, bcAura, bcCabal, bcAlelo,
    bcBanesCard, bcCalCard, bcCredz, bcDiscover, bcGoodCard, bcGreenCard, bcHiper, bcJcB, bcMais, bcMaxVan,
    bcPolicard, bcRedeCompras, bcSodexo, bcValeCard, bcVerocheque, bcVR, bcTicket, bcOutros
};
enum TtpIntegra : uint8_t { tiNaoInformado, tiPagIntegrado, tiPagNaoIntegrado };
enum TpcnCodigoMP : uint8_t {
    mpDinheiro, mpCheque, mpCartaodeCredito, mpCartaodeDebito, mpCreditoLoja, mpValeAlimentacao, mpValeRefeicao,
    mpValePresente, mpValeCombustivel, mpBoletoBancario, mpDepositoBancario, mpPagamentoInstantaneo,
    mpTransfBancario, mpProgramaFidelidade, mpSemPagamento, mpOutros
};
// The prefix ir is shared with TpcnindRatISSQN. Both types convert silently to int, so
// irArredondamento and irSim, each 0, would compare as equal if they were mixed up.
enum TpcnindRegra : uint8_t { irArredondamento, irTruncamento };

std::string IndicadorPagamentoToStr(TpcnIndicadorPagamento v);
TpcnIndicadorPagamento StrToIndicadorPagamento(bool& ok, std::string_view s);
std::string FormaPagamentoToStr(TpcnFormaPagamento v);
TpcnFormaPagamento StrToFormaPagamento(bool& ok, std::string_view s);
std::string FormaPagamentoToDescricao(TpcnFormaPagamento v, const std::string& xPag = "");
std::string BandeiraCartaoToStr(TpcnBandeiraCartao v);
TpcnBandeiraCartao StrToBandeiraCartao(bool& ok, std::string_view s);
std::string BandeiraCartaoToDescricao(TpcnBandeiraCartao v);
std::string TpIntegraToStr(TtpIntegra v);
TtpIntegra StrToTpIntegra(bool& ok, std::string_view s);
std::string CodigoMPToStr(TpcnCodigoMP v);
TpcnCodigoMP StrToCodigoMP(bool& ok, std::string_view s);
std::string CodigoMPToDescricao(TpcnCodigoMP v);
std::string IndRegraToStr(TpcnindRegra v);
TpcnindRegra StrToIndRegra(bool& ok, std::string_view s);

// ---- Freight, import, vehicle and legal references ----------------------------------------

enum TpcnModalidadeFrete : uint8_t {
    mfContaEmitente, mfContaDestinatario, mfContaTerceiros, mfProprioRemetente, mfProprioDestinatario, mfSemFrete
};
enum TpcnTipoViaTransp : uint8_t {
    tvMaritima, tvFluvial, tvLacustre, tvAerea, tvPostal, tvFerroviaria, tvRodoviaria, tvConduto, tvMeiosProprios,
    tvEntradaSaidaFicta, tvCourier, tvEmMaos, tvPorReboque
};
enum TpcnTipoIntermedio : uint8_t { tiContaPropria, tiContaOrdem, tiEncomenda };
enum TpcnTipoOperacao : uint8_t { toVendaConcessionaria, toFaturamentoDireto, toVendaDireta, toOutros };
enum TpcnCondicaoVeiculo : uint8_t { cvAcabado, cvInacabado, cvSemiAcabado };
enum TpcnTipoArma : uint8_t { taUsoPermitido, taUsoRestrito };
enum TpcnIndEscala : uint8_t { ieRelevante, ieNaoRelevante, ieNenhum };
enum TpcnECFModRef : uint8_t { ECFModRefVazio, ECFModRef2B, ECFModRef2C, ECFModRef2D };
// Mind ipOutros here and ipOutras in TpcnIndicadorPagamento: one letter separates two members of
// different types, with ordinals 5 and 2. Passing the wrong one to a typed parameter fails to
// compile, but a comparison can go through on the integer values.
enum TpcnIndicadorProcesso : uint8_t { ipSEFAZ, ipJusticaFederal, ipJusticaEstadual, ipSecexRFB, ipCONFAZ, ipOutros };
enum TtpAto : uint8_t { taNenhum, taTermoAcordo, taRegimeEspecial, taAutorizacaoEspecifica, taAjusteSNIEF, taConvenioICMS };
enum TindImport : uint8_t { iiNacional, iiImportado };

std::string ModalidadeFreteToStr(TpcnModalidadeFrete v);
TpcnModalidadeFrete StrToModalidadeFrete(bool& ok, std::string_view s);
// Alone among the description functions declared here, this one needs the layout version as well,
// so a caller must have the version of the document at hand and not only the freight member.
std::string ModalidadeFreteToDescricao(TpcnModalidadeFrete v, TpcnVersaoDF versao);
std::string TipoViaTranspToStr(TpcnTipoViaTransp v);
TpcnTipoViaTransp StrToTipoViaTransp(bool& ok, std::string_view s);
std::string TipoIntermedioToStr(TpcnTipoIntermedio v);
TpcnTipoIntermedio StrToTipoIntermedio(bool& ok, std::string_view s);
std::string TipoOperacaoToStr(TpcnTipoOperacao v);
TpcnTipoOperacao StrToTipoOperacao(bool& ok, std::string_view s);
std::string TipoOperacaoToDescricao(TpcnTipoOperacao v);
std::string CondicaoVeiculoToStr(TpcnCondicaoVeiculo v);
TpcnCondicaoVeiculo StrToCondicaoVeiculo(bool& ok, std::string_view s);
std::string CondicaoVeiculoToDescricao(TpcnCondicaoVeiculo v);
std::string TipoArmaToStr(TpcnTipoArma v);
TpcnTipoArma StrToTipoArma(bool& ok, std::string_view s);
std::string TipoArmaToDescricao(TpcnTipoArma v);
std::string IndEscalaToStr(TpcnIndEscala v);
TpcnIndEscala StrToIndEscala(bool& ok, std::string_view s);
std::string ECFModRefToStr(TpcnECFModRef v);
TpcnECFModRef StrToECFModRef(bool& ok, std::string_view s);
std::string IndicadorProcessoToStr(TpcnIndicadorProcesso v);
TpcnIndicadorProcesso StrToIndicadorProcesso(bool& ok, std::string_view s);
std::string IndicadorProcessoToDescricao(TpcnIndicadorProcesso v);
std::string TpAtoToStr(TtpAto v);
TtpAto StrToTpAto(bool& ok, std::string_view s);
std::string IndImportToStr(TindImport v);
TindImport StrToIndImport(bool& ok, std::string_view s);

// This and the functions down to VINToDescricao take the code as it stands in the document, with
// no enumeration in between. There is no ok flag either, so a caller that must reject an unknown
// code has to check it separately.
std::string RestricaoVeiculoToDescricao(int restricao);
std::string EspecieVeiculoToDescricao(int especie);
std::string TipoVeiculoToDescricao(int tipo);
// The code is text, which keeps a leading zero or a letter that an int would lose: "01" and "1"
// remain different arguments.
std::string CorVeiculoToDescricao(const std::string& cor);
std::string CombustivelVeiculoToDescricao(const std::string& combustivel);
std::string VINToDescricao(const std::string& vin);

// The value of a text by one of the converters above, whatever the text: one it does not know
// gives the converter's own default.
template <class T>
T TextoParaCodigo(T (*conv)(bool&, std::string_view), std::string_view texto) {
    // The flag lives and dies here, so the caller cannot learn that the text was unknown. With
    // StrToTpMotivo, both "1" and "9" give tmNaoEncontrado. Call the converter directly where an
    // unknown code has to be reported.
    bool ok = false;
    return conv(ok, texto);
}

}  // namespace vantre
