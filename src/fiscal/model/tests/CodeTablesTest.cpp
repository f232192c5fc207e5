/*
 * Pins the tables that turn enum members into the codes and printed texts of fiscal documents, and
 * back. A generic round trip writes the members of an enum and reads each code again; the tests
 * after it fix what that loop cannot see, such as fallbacks of failed reads, codes shared by two
 * members and texts that depend on the layout version. Reading functions report success through a
 * bool passed by reference, which has to be examined together with the value, since a failed read
 * also returns a member. The last test adds a reader to the event registry, so its steps depend on
 * their order.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <set>

#include "fiscal/model/pcnConversao.h"
#include "fiscal/model/pcnConversaoNFe.h"

using namespace vantre;

namespace {

// Every member that has a code reads back as itself, except the members listed as written with
// another member's code.
template <class E, class ToStr, class StrTo>
void ConfereIdaEVolta(const char* nome, int membros, ToStr toStr, StrTo strTo, std::set<int> assimetricos = {}) {
    // Members are reached by number, so the enum has to run from 0 without gaps and membros has to
    // be its last value plus 1.
    for (int i = 0; i < membros; ++i) {
        const std::string codigo = toStr(E(i));
        // A member with no code, such as cst01, has nothing to read back and is passed over. A
        // listed member is still read, even from an empty text.
        if (codigo.empty() && !assimetricos.count(i)) continue;
        bool ok = false;
        const E lido = strTo(ok, codigo);
        if (assimetricos.count(i)) {
            // Only the difference is required here, not ok. Should a listed member start to read
            // back as itself, this fails and shows that the list is out of date.
            EXPECT_NE(int(lido), i) << nome << " " << i << " is written with another member's code";
        } else {
            EXPECT_TRUE(ok) << nome << " " << codigo;
            EXPECT_EQ(int(lido), i) << nome << " " << codigo;
        }
    }
}

// Builds both function names from Nome, so it fits only tables named XToStr and StrToX. Ultimo
// must be the last member: one added after it would go unchecked until the row is changed. The ##
// before __VA_ARGS__ drops the comma when no list is given, and a braced list with commas passes
// through whole.
#define IDA_E_VOLTA(Nome, Enum, Ultimo, ...) \
    ConfereIdaEVolta<Enum>(#Nome, int(Ultimo) + 1, Nome##ToStr, StrTo##Nome, ##__VA_ARGS__)

}  // namespace

TEST(CodeTables, EveryTableReadsBackWhatItWrites) {
    IDA_E_VOLTA(TipoImpressao, TpcnTipoImpressao, tiMsgEletronica);
    IDA_E_VOLTA(TipoEmissao, TpcnTipoEmissao, teOffLine);
    IDA_E_VOLTA(TipoAmbiente, TpcnTipoAmbiente, taHomologacao);
    IDA_E_VOLTA(ProcessoEmissao, TpcnProcessoEmissao, peContribuinteAplicativoFisco);
    IDA_E_VOLTA(TipoNFe, TpcnTipoNFe, tnSaida);
    IDA_E_VOLTA(ModeloDF, TpcnModeloDF, moNFCe);
    IDA_E_VOLTA(FinalidadeNFe, TpcnFinalidadeNFe, fnDevolucao);
    IDA_E_VOLTA(DestinoOperacao, TpcnDestinoOperacao, doExterior);
    IDA_E_VOLTA(ConsumidorFinal, TpcnConsumidorFinal, cfConsumidorFinal);
    IDA_E_VOLTA(PresencaComprador, TpcnPresencaComprador, pcOutros);
    IDA_E_VOLTA(IndIntermed, TindIntermed, iiOperacaoComIntermediador);
    IDA_E_VOLTA(IndIEDest, TpcnindIEDest, inNaoContribuinte);
    IDA_E_VOLTA(OrigemMercadoria, TpcnOrigemMercadoria, oeVazio);
    // The listed members write a code that belongs to another: cstPart10 writes "10", which reads
    // as cst10. Some of them are reached through texts of their own, such as "10PART" and "91" in
    // the next test.
    IDA_E_VOLTA(CSTIcms, TpcnCSTIcms, cst74, {cstPart10, cstPart90, cstRep41, cstRep60, cstICMSOutraUF});
    IDA_E_VOLTA(CSOSNIcms, TpcnCSOSNIcms, csosn900);
    IDA_E_VOLTA(DeterminacaoBaseIcms, TpcnDeterminacaoBaseIcms, dbiNenhum);
    IDA_E_VOLTA(DeterminacaoBaseIcmsST, TpcnDeterminacaoBaseIcmsST, dbisValordaOperacao);
    IDA_E_VOLTA(MotivoDesoneracaoICMS, TpcnMotivoDesoneracaoICMS, mdiSolicitadoFisco);
    IDA_E_VOLTA(IndicadorEx, TIndicadorEx, tieNao);
    IDA_E_VOLTA(MotRedAdRem, TmotRedAdRem, motOutros);
    IDA_E_VOLTA(CstIpi, TpcnCstIpi, ipi55);
    IDA_E_VOLTA(CstPis, TpcnCstPis, pis99);
    IDA_E_VOLTA(CstCofins, TpcnCstCofins, cof99);
    IDA_E_VOLTA(IndSomaPISST, TIndSomaPISST, ispPISSTCompoe);
    IDA_E_VOLTA(IndSomaCOFINSST, TIndSomaCOFINSST, iscCOFINSSTCompoe);
    IDA_E_VOLTA(CRT, TpcnCRT, crtMEI);
    IDA_E_VOLTA(RegTrib, TpcnRegTrib, RTRegimeNormal);
    IDA_E_VOLTA(IndicadorTotal, TpcnIndicadorTotal, itNaoSomaTotalNFe);
    IDA_E_VOLTA(IndISS, TpcnindISS, iiExigSuspProcessoAdm);
    IDA_E_VOLTA(ISSQNcSitTrib, TpcnISSQNcSitTrib, ISSQNcSitTribISENTA);
    IDA_E_VOLTA(RegTribISSQN, TpcnRegTribISSQN, RTISSNenhum);
    IDA_E_VOLTA(IndIncentivo, TpcnindIncentivo, iiNao);
    IDA_E_VOLTA(IndRatISSQN, TpcnindRatISSQN, irNao);
    IDA_E_VOLTA(IndicadorPagamento, TpcnIndicadorPagamento, ipNenhum);
    IDA_E_VOLTA(FormaPagamento, TpcnFormaPagamento, fpFalhaHardware);
    IDA_E_VOLTA(BandeiraCartao, TpcnBandeiraCartao, bcOutros);
    IDA_E_VOLTA(TpIntegra, TtpIntegra, tiPagNaoIntegrado);
    IDA_E_VOLTA(CodigoMP, TpcnCodigoMP, mpOutros);
    IDA_E_VOLTA(IndRegra, TpcnindRegra, irTruncamento);
    IDA_E_VOLTA(ModalidadeFrete, TpcnModalidadeFrete, mfSemFrete);
    IDA_E_VOLTA(TipoViaTransp, TpcnTipoViaTransp, tvPorReboque);
    IDA_E_VOLTA(TipoIntermedio, TpcnTipoIntermedio, tiEncomenda);
    IDA_E_VOLTA(TipoOperacao, TpcnTipoOperacao, toOutros);
    IDA_E_VOLTA(CondicaoVeiculo, TpcnCondicaoVeiculo, cvSemiAcabado);
    IDA_E_VOLTA(TipoArma, TpcnTipoArma, taUsoRestrito);
    IDA_E_VOLTA(IndEscala, TpcnIndEscala, ieNenhum);
    IDA_E_VOLTA(ECFModRef, TpcnECFModRef, ECFModRef2D);
    IDA_E_VOLTA(IndicadorProcesso, TpcnIndicadorProcesso, ipOutros);
    IDA_E_VOLTA(TpAto, TtpAto, taConvenioICMS);
    IDA_E_VOLTA(IndImport, TindImport, iiImportado);
    IDA_E_VOLTA(TipoAutor, TpcnTipoAutor, taOutros);
    IDA_E_VOLTA(Autorizacao, TAutorizacao, taNaoInformar);
    IDA_E_VOLTA(TpMotivo, TtpMotivo, tmOutro);
    IDA_E_VOLTA(IndOperacao, TpcnIndOperacao, ioRevogaCSC);
    // Called without the macro because these two function names do not follow its pattern.
    ConfereIdaEVolta<TLayOut>("LayOut", int(LayURLConsultaNFCe) + 1, LayOutToServico, ServicoToLayOut,
                              {LayNFeCCe, LayNFeEvento});
}

TEST(CodeTables, OddRowsAndFailedReads) {
    struct Caso {
        const char* nome;
        int lido;
        bool ok;
        int esperado;
        bool okEsperado;
    };
    bool ok = false;
    auto ler = [&](auto valor) { return int(valor); };
    std::vector<Caso> casos;
    // ok is captured by reference and read in the body, after the argument with the StrTo call has
    // been evaluated, so it holds the result of that very call. The expected flag comes before the
    // expected member here but last in Caso.
    auto caso = [&](const char* n, int v, bool e_ok, int esperado) { casos.push_back({n, v, ok, esperado, e_ok}); };
    caso("TipoAmbiente 2", ler(StrToTipoAmbiente(ok, "2")), true, taHomologacao);
    // Codes are not trimmed: a leading blank makes the read fail, and the failure value is
    // taProducao, a real environment, so callers have to look at ok.
    caso("TipoAmbiente ' 2'", ler(StrToTipoAmbiente(ok, " 2")), false, taProducao);
    caso("IndRatISSQN s", ler(StrToIndRatISSQN(ok, "s")), true, irSim);
    // Empty text is a successful read of cstVazio, while "99" below gives the same member with ok
    // false; the flag alone tells them apart.
    caso("CSTIcms ''", ler(StrToCSTIcms(ok, "")), true, cstVazio);
    caso("CSTIcms 99", ler(StrToCSTIcms(ok, "99")), false, cstVazio);
    // cst72 exists as a member but writes an empty text, and its number is not accepted on reading
    // either.
    caso("CSTIcms 72", ler(StrToCSTIcms(ok, "72")), false, cstVazio);
    caso("CSTIcms 10", ler(StrToCSTIcms(ok, "10")), true, cst10);
    caso("CSTIcms 10PART", ler(StrToCSTIcms(ok, "10PART")), true, cstPart10);
    // Reading and writing differ here: "91" reads as cstICMSOutraUF, which is written as "90".
    caso("CSTIcms 91", ler(StrToCSTIcms(ok, "91")), true, cstICMSOutraUF);
    caso("CSTIcms 60Rep", ler(StrToCSTIcms(ok, "60Rep")), true, cstRep60);
    // An empty text counts as read, with a value of its own, so that an absent card brand is not
    // taken for bcVisa, the failure value in the next row. Value 255 is written as empty text
    // again further down.
    caso("BandeiraCartao ''", ler(StrToBandeiraCartao(ok, "")), true, kNaoInformado255);
    caso("BandeiraCartao 28", ler(StrToBandeiraCartao(ok, "28")), false, bcVisa);
    caso("BandeiraCartao 99", ler(StrToBandeiraCartao(ok, "99")), true, bcOutros);
    caso("DeterminacaoBaseIcmsST ''", ler(StrToDeterminacaoBaseIcmsST(ok, "")), true, kNaoInformado255);
    caso("MotivoDesoneracaoICMS ''", ler(StrToMotivoDesoneracaoICMS(ok, "")), true, kNaoInformado255);
    // Two codes lead to RTRegimeNormal, "0" here and "3", the one it is written with. "2" returns
    // the same member, but with ok false.
    caso("RegTrib 0", ler(StrToRegTrib(ok, "0")), true, RTRegimeNormal);
    caso("RegTrib 1", ler(StrToRegTrib(ok, "1")), true, RTSimplesNacional);
    caso("RegTrib 2", ler(StrToRegTrib(ok, "2")), false, RTRegimeNormal);
    caso("CRT ''", ler(StrToCRT(ok, "")), true, crtRegimeNormal);
    caso("CRT 9", ler(StrToCRT(ok, "9")), false, crtRegimeNormal);
    // The failure value differs by table: here it is itNaoSomaTotalNFe, the last member, so it
    // cannot be assumed to be member 0.
    caso("IndicadorTotal 2", ler(StrToIndicadorTotal(ok, "2")), false, itNaoSomaTotalNFe);
    caso("RegTribISSQN x", ler(StrToRegTribISSQN(ok, "x")), false, RTISSNenhum);
    caso("IndIntermed 7", ler(StrToIndIntermed(ok, "7")), false, iiSemOperacao);
    caso("TipoEmissao 0", ler(StrToTipoEmissao(ok, "0")), false, teNormal);
    caso("FormaPagamento 20", ler(StrToFormaPagamento(ok, "20")), true, fpPagamentoInstantaneoEstatico);
    // "06" is a gap in the payment codes, and the failure value fpDinheiro is a valid payment
    // form.
    caso("FormaPagamento 06", ler(StrToFormaPagamento(ok, "06")), false, fpDinheiro);
    caso("IndRegra t", ler(StrToIndRegra(ok, "t")), true, irTruncamento);
    caso("TpAto 8", ler(StrToTpAto(ok, "8")), false, taNenhum);
    // "0" is the code of toOutros, while an unknown "7" falls back to toVendaConcessionaria, not
    // to toOutros.
    caso("TipoOperacao 0", ler(StrToTipoOperacao(ok, "0")), true, toOutros);
    caso("TipoOperacao 7", ler(StrToTipoOperacao(ok, "7")), false, toVendaConcessionaria);
    // Service names are matched without regard to case, so the lower-case form still finds its
    // layout.
    caso("ServicoToLayOut lower", ler(ServicoToLayOut(ok, "nfestatusservico")), true, LayNfeStatusServico);
    caso("ServicoToLayOut RecepcaoEvento", ler(ServicoToLayOut(ok, "RecepcaoEvento")), true, LayNFeEventoAN);
    caso("ServicoToLayOut x", ler(ServicoToLayOut(ok, "x")), false, LayNfeRecepcao);
    caso("SituacaoDFe 5", ler(StrToSituacaoDFe(ok, "5")), false, snAutorizado);
    caso("Modal 06", ler(StrToModal(ok, "06")), true, mdMultimodal);
    // Value and flag are compared separately, because several rows expect the same member with
    // different flags.
    for (const Caso& c : casos) {
        EXPECT_EQ(c.lido, c.esperado) << c.nome;
        EXPECT_EQ(c.ok, c.okEsperado) << c.nome;
    }

    struct Escrita {
        std::string obtido, esperado;
    };
    // Writing has no flag, so an empty text stands for a member without a code or a value outside
    // the enum. ModeloDFToPrefixo is the exception: an unknown model gives "NFe". Groups can be
    // shared, as csosn400 goes to group "102", and a layout without a schema is written as "Erro".
    for (const Escrita& e : std::vector<Escrita>{
             {CSTIcmsToStr(cstPart10), "10"},
             {CSTIcmsToStr(cstICMSOutraUF), "90"},
             {CSTIcmsToStr(cst01), ""},
             {CSTIcmsToStr(cst72), ""},
             {BandeiraCartaoToStr(TpcnBandeiraCartao(255)), ""},
             {DeterminacaoBaseIcmsSTToStr(TpcnDeterminacaoBaseIcmsST(255)), ""},
             {RegTribToStr(RTRegimeNormal), "3"},
             {CRTToStr(crtRegimeNormal), "3"},
             {IndIntermedToStr(iiSemOperacao), ""},
             {IndicadorPagamentoToStr(ipNenhum), ""},
             {CSTIcmsToIdGrupo(cst45), ""},
             {CSTIcmsToIdGrupo(cstRep60), "10b"},
             {CSTIcmsToIdGrupo(cst50), "06"},
             {CSOSNIcmsToGrupoICMSSN(csosn400), "102"},
             {CSOSNIcmsToGrupoICMSSN(csosnVazio), ""},
             {CSOSNIcmsToIdGrupo(csosn203), "10f"},
             {ModeloDFToPrefixo(moNFCe), "NFCe"},
             {ModeloDFToPrefixo(moNFe), "NFe"},
             {ModeloDFToPrefixo(TpcnModeloDF(7)), "NFe"},
             {VersaoDFToStr(ve310), "3.10"},
             {VersaoQrCodeToStr(veqr200), "2"},
             {LayOutToServico(LayNfeConsulta), "NfeConsultaProtocolo"},
             {LayOutToServico(LayNFeURLQRCode), ""},
             {SchemaNFeToStr(schconsStatServ), "consStatServ"},
             {SchemaNFeToStr(schNfe), "Nfe"},
             {SchemaNFeToStr(schErro), "Erro"},
             {SchemaNFeToStr(LayOutToSchema(LayNfeRetAutorizacao)), "retEnviNFe"},
             {SchemaNFeToStr(LayOutToSchema(LayURLConsultaNFCe)), "Erro"},
             {SchemaEventoToStr(schEnvCCe), "e110110"},
             {SchemaEventoToStr(schCancConcFinanceira), "e110751"},
             {SchemaEventoToStr(schNfe), ""},
         })
        EXPECT_EQ(e.obtido, e.esperado);
}

TEST(CodeTables, StateCodes) {
    EXPECT_EQ(UFToCUF("SP"), 35);
    // State letters are matched in upper case only. The failure value is -1, while the opposite
    // direction answers an unknown number with an empty text.
    EXPECT_EQ(UFToCUF("sp"), -1);
    EXPECT_EQ(UFToCUF(""), -1);
    EXPECT_EQ(CUFToUF(35), "SP");
    EXPECT_EQ(CUFToUF(99), "");
    int estados = 0;
    // Goes through all two-digit numbers, so an extra or missing row shows in the count, and a
    // code whose letters lead to another number shows in the comparison. 27 is the 26 states plus
    // the Federal District.
    for (int c = 0; c < 100; ++c)
        if (!CUFToUF(c).empty()) {
            ++estados;
            EXPECT_EQ(UFToCUF(CUFToUF(c)), c);
        }
    EXPECT_EQ(estados, 27);
}

TEST(CodeTables, LayoutVersions) {
    bool ok = false;
    struct Caso { double numero; TpcnVersaoDF versao; };
    // A number takes the highest version not above it: 3.05 stays at 3.00 and 3.99 at 3.10. Above
    // 4 the result stays ve400. NaN compares false with everything and ends at ve200.
    for (const Caso& c : {Caso{2, ve200}, Caso{2.5, ve200}, Caso{3, ve300}, Caso{3.05, ve300}, Caso{3.1, ve310},
                          Caso{3.99, ve310}, Caso{4, ve400}, Caso{5, ve400}, Caso{std::nan(""), ve200}}) {
        // Reset for each row, so that a true left by the row before cannot hide a call that never
        // sets the flag.
        ok = false;
        EXPECT_EQ(DblToVersaoDF(ok, c.numero), c.versao) << c.numero;
        EXPECT_TRUE(ok);
    }
    // Going through double has to be exact at the limits: if 3.1 came back slightly lower, ve310
    // would be read as ve300.
    for (TpcnVersaoDF v : {ve200, ve300, ve310, ve400}) EXPECT_EQ(DblToVersaoDF(ok, VersaoDFToDbl(v)), v);
    // 0 marks a value outside the enum and is no layout version.
    EXPECT_EQ(VersaoDFToDbl(TpcnVersaoDF(9)), 0);
    EXPECT_EQ(VersaoQrCodeToDbl(veqr100), 1);
}

TEST(CodeTables, PrintedTexts) {
    struct Caso { std::string obtido, esperado; };
    // The free text is used only for fpOutro and only when filled; fpValeRefeicao ignores it.
    // Freight texts change with layout 4.00, and an unknown version gives an empty text. An
    // unknown vehicle code is put straight before the fallback text, so 5 gives "5NÃO DEFINIDO",
    // except in VINToDescricao, which returns the fallback alone. A colour may come with or
    // without its leading zero.
    for (const Caso& c : std::vector<Caso>{
             {FormaPagamentoToDescricao(fpValeRefeicao, "qualquer"), "Vale Refeição"},
             {FormaPagamentoToDescricao(fpOutro, "Fiado da casa"), "Fiado da casa"},
             {FormaPagamentoToDescricao(fpOutro, ""), "Outro"},
             {FormaPagamentoToDescricao(fpDepositoBancario), "Deposito Bancário"},
             {FormaPagamentoToDescricao(fpPagamentoInstantaneo), "PIX - Dinâmico"},
             {BandeiraCartaoToDescricao(bcDinersClub), "Diners Club"},
             {BandeiraCartaoToDescricao(bcOutros), "Outros"},
             {BandeiraCartaoToDescricao(TpcnBandeiraCartao(255)), ""},
             {CodigoMPToDescricao(mpDepositoBancario), "Depósito Bancário"},
             {CodigoMPToDescricao(mpPagamentoInstantaneo), "Pagamento Instantâneo (PIX)"},
             {ModalidadeFreteToDescricao(mfContaEmitente, ve310), "0 - EMITENTE"},
             {ModalidadeFreteToDescricao(mfContaEmitente, ve400), "0 - REMETENTE"},
             {ModalidadeFreteToDescricao(mfContaDestinatario, ve200), "1 - DEST/REM"},
             {ModalidadeFreteToDescricao(mfContaDestinatario, ve400), "1 - DESTINATARIO"},
             {ModalidadeFreteToDescricao(mfSemFrete, TpcnVersaoDF(8)), ""},
             {TipoOperacaoToDescricao(toFaturamentoDireto), "2-FAT. DIRETO CONS. FINAL"},
             {CondicaoVeiculoToDescricao(cvSemiAcabado), "3-SEMI-ACABADO"},
             {TipoArmaToDescricao(taUsoRestrito), "1-USO RESTRITO"},
             {IndicadorProcessoToDescricao(ipSecexRFB), "SECEX / RFB"},
             {IndicadorProcessoToDescricao(TpcnIndicadorProcesso(40)), ""},
             {RestricaoVeiculoToDescricao(1), "1-ALIENAÇÃO FIDUCIÁRIA"},
             {RestricaoVeiculoToDescricao(5), "5NÃO DEFINIDO"},
             {EspecieVeiculoToDescricao(0), "0NÃO DEFINIDA"},
             {TipoVeiculoToDescricao(26), "26-MOTOR-CASA"},
             {CorVeiculoToDescricao("2"), "02-AZUL"},
             {CorVeiculoToDescricao("02"), "02-AZUL"},
             {CorVeiculoToDescricao("azul"), "azulNÃO DEFINIDA"},
             {CombustivelVeiculoToDescricao("19"), "19NÃO DEFINIDO"},
             {CombustivelVeiculoToDescricao("18"), "18-GASOLINA/ELÉTRICO"},
             {VINToDescricao("R"), "R-REMARCADO"},
             {VINToDescricao("r"), "NÃO DEFINIDA"},
         })
        EXPECT_EQ(c.obtido, c.esperado);
}

TEST(CodeTables, SchemaOfADistributedDocument) {
    // The text from "_" on is dropped and "sch" is put in front when missing, so the first three
    // calls show a file name, a bare name and a member name being accepted.
    EXPECT_EQ(StrToSchemaDFe("resNFe_v1.01.xsd"), schresNFe);
    EXPECT_EQ(StrToSchemaDFe("procEventoNFe"), schprocEventoNFe);
    EXPECT_EQ(StrToSchemaDFe("schprocEventoNFe"), schprocEventoNFe);
    // The name itself is compared without regard to case.
    EXPECT_EQ(StrToSchemaDFe("PROCNFE_v4.00.xsd"), schprocNFe);
    try {
        // The prefix, unlike the rest of the name, is matched in its exact case: "SCH" is not
        // recognised, a second prefix is added and the lookup fails with "schSCHresNFe".
        StrToSchemaDFe("SCHresNFe_v1.01");
        // Reached only when nothing was thrown. The try block is used instead of EXPECT_THROW
        // because the message is compared too.
        FAIL();
    } catch (const ESchemaDFeInvalido& e) {
        EXPECT_EQ(e.Message(), "\"schSCHresNFe\" não é um valor TSchemaDFe válido.");
    }
}

TEST(EventTypes, CodesNamesAndTheRegistry) {
    EXPECT_EQ(TpEventoToStr(teCancelamento), "110111");
    EXPECT_EQ(TpEventoToStr(teNaoMapeado), "-99999");
    EXPECT_EQ(TpEventoToStr(teCTeAutorizado), "000000");
    // Two members share code 110112, so the code alone does not name an event; the reader has to
    // know the kind of document.
    EXPECT_EQ(TpEventoToStr(teEncerramento), "110112");
    EXPECT_EQ(TpEventoToStr(teCancSubst), "110112");
    EXPECT_EQ(TpEventoToStr(teCancConcFinanceira), "110751");
    EXPECT_EQ(TpEventoToNome(teCCe), "CCe");
    EXPECT_EQ(TpEventoToNome(teCancSubst), "CancelamentoPorSubstituicao");
    EXPECT_EQ(TpEventoToNome(teautorizadoRedespIntermed), "AutorizadoRedespIntermed");
    // An event can have a code and still no name. The count of 67 below fails when a name is added
    // or lost, and a new last member needs the loop bound moved.
    EXPECT_EQ(TpEventoToNome(teComprEntrega), "");
    EXPECT_EQ(TpEventoToNome(teNaoMapeado), "NaoMapeado");
    int nomes = 0;
    for (int i = 0; i <= teCancConcFinanceira; ++i) nomes += !TpEventoToNome(TpcnTpEvento(i)).empty();
    EXPECT_EQ(nomes, 67);

    bool ok = false;
    // For an NF-e the shared code means the cancellation by substitution, never teEncerramento.
    EXPECT_EQ(StrToTpEventoNFe(ok, "110112"), teCancSubst);
    EXPECT_TRUE(ok);
    EXPECT_EQ(StrToTpEventoNFe(ok, "110113"), teNaoMapeado);
    EXPECT_FALSE(ok);
    // Every NF-e reading row reads a member that writes the same code.
    for (int i = 0; i <= teCancConcFinanceira; ++i) {
        // Codes are compared instead of members: teEncerramento writes "110112", which reads as
        // teCancSubst, and both write the same code. Codes the NF-e reader does not know leave ok
        // false and are skipped.
        const TpcnTpEvento lido = StrToTpEventoNFe(ok, TpEventoToStr(TpcnTpEvento(i)));
        if (ok) {
            EXPECT_EQ(TpEventoToStr(lido), TpEventoToStr(TpcnTpEvento(i)));
        }
    }

    // The document name is matched without regard to case; this reader is there before the test
    // registers anything.
    EXPECT_EQ(StrToTpEventoDFe(ok, "110112", "nfe"), teCancSubst);
    EXPECT_TRUE(ok);
    // No reader answers for this name, so the read fails although the code is known for NF-e.
    EXPECT_EQ(StrToTpEventoDFe(ok, "110112", "CTe"), teNaoMapeado);
    EXPECT_FALSE(ok);

    // Registration goes through no object, so this reader stays in force after the test ends. It
    // accepts one code only, enough to show that "110112" now depends on the document name.
    RegistrarStrToTpEvento(
        [](bool& ok2, std::string_view s) {
            ok2 = s == "110112";
            return ok2 ? teEncerramento : teNaoMapeado;
        },
        "MDFe");
    EXPECT_EQ(StrToTpEventoDFe(ok, "110112", "MDFE"), teEncerramento);
    EXPECT_TRUE(ok);
    // A second registration of a known name leaves the first in force.
    RegistrarStrToTpEvento([](bool& ok2, std::string_view) { ok2 = true; return teGTV; }, "nfe");
    // Had the second registration replaced the first, this would return teGTV, since that reader
    // accepts any text.
    EXPECT_EQ(StrToTpEventoDFe(ok, "110112", "NFe"), teCancSubst);
}
