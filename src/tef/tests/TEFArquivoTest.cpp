// The field records: values, lines, the record and its file, requests and file responses.

#include "tef/DAZaTEFComum.h"

#include "base/DateTime.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>


using namespace vantre;
using vantre::test::TempFolder;


// Follows a field from a single value, through the keyed line and the record, to requests,
// responses and the pending list. Setters write through to numbered lines, while a response works
// the other way: lines are loaded first and its properties are then derived from them. The later
// tests therefore rest on the conversions and key format checked in the earlier ones. Each test
// builds its own objects, so none depends on another having run.
TEST(TEFInformacao, AmountsWriteAndRead) {
    // An amount is written as cents without a separator and with at least three digits, so 0.05
    // becomes 005, and zero becomes an empty text. 2.675 has no exact double and is held slightly
    // below that value; cutting it to cents would give 267, so 268 proves that it is rounded.
    struct Caso { double valor; const char* texto; } casos[] = {
        {10.50, "1050"}, {0.05, "005"}, {0.0, ""}, {2.675, "268"}, {1234.56, "123456"}};
    for (const auto& c : casos) {
        TDAZaInformacao i;
        i.SetAsFloat(c.valor);
        EXPECT_EQ(i.AsString(), c.texto) << c.valor;
    }
    // The last two digits are the cents whether or not the text has separators: "1050" is 10.50,
    // while "1.050,00" is 1050.00. Surrounding blanks are ignored, and text that is no number
    // reads as 0 instead of throwing.
    struct Leitura { const char* texto; double valor; } leituras[] = {
        {"1.050,00", 1050.00}, {"1050", 10.50}, {" 005 ", 0.05}, {"abc", 0}, {"", 0}};
    for (const auto& l : leituras) {
        TDAZaInformacao i;
        i.SetAsString(l.texto);
        EXPECT_DOUBLE_EQ(i.AsFloat(), l.valor) << l.texto;
    }
}

TEST(TEFInformacao, IntegersDatesAndFlags) {
    TDAZaInformacao i;
    i.SetAsInteger(0);
    EXPECT_EQ(i.AsString(), "");
    i.SetAsString(" 42 ");
    EXPECT_EQ(i.AsInteger(), 42);
    // The whole text must be a number: the leading 4 is not salvaged from "4x".
    i.SetAsString("4x");
    EXPECT_EQ(i.AsInteger(), 0);
    i.SetAsDate(EncodeDate(2026, 12, 16));
    EXPECT_EQ(i.AsString(), "16122026");
    EXPECT_EQ(i.AsDate().Value, EncodeDate(2026, 12, 16).Value);
    // Eight digits in day, month, year order, but 31 February does not exist. The result is the
    // zero date, not a day rolled over into March.
    i.SetAsString("31022026");
    EXPECT_EQ(i.AsDate().Value, 0);
    // A two-digit year is placed in the current century. Comparing Year / 100 with that of Now()
    // keeps the check free of a fixed century.
    i.SetAsString("160126");
    EXPECT_EQ(DecodeDateTime(i.AsDate()).Year / 100, DecodeDateTime(Now()).Year / 100);
    // The timestamp runs from year to second, the opposite order to the day-first text that AsDate
    // reads.
    i.SetAsString("20261216093015");
    EXPECT_EQ(i.AsTimeStampSQL().Value, EncodeDateTime(2026, 12, 16, 9, 30, 15).Value);
    i.SetAsString("256100");
    EXPECT_EQ(i.AsTime().Value, 0);
    i.SetAsString("1");
    EXPECT_TRUE(i.AsBoolean());
    // AsBoolean takes "1" as true but not "S", the mark that SetCNFEnviado stores in 899-001, so
    // that flag has to be read through CNFEnviado.
    i.SetAsString("S");
    EXPECT_FALSE(i.AsBoolean());
}

TEST(TEFArquivo, FieldsAreReplacedRemovedAndSorted) {
    TDAZaTEFArquivo a;
    a.GravaInformacao(3, 0, "1050");
    a.GravaInformacao(0, 0, "CRT");
    a.GravaInformacao(1000, 0, "x");
    // The second write to 003-000 replaces the first, so four writes leave three lines. They end
    // up in key order, whatever order they were written in.
    a.GravaInformacao(3, 0, "2000");
    ASSERT_EQ(a.Count(), 3);
    EXPECT_EQ(a.Conteudo()[0], "000-000 = CRT");
    EXPECT_EQ(a.LeInformacao(3).AsString(), "2000");
    EXPECT_EQ(a.AchaLinha(1000, 0), 2);
    EXPECT_EQ(a.Conteudo()[2], "1000-000 = x");
    EXPECT_EQ(a.Linha(2).Identificacao, 1000);
    // Writing an empty value removes the line instead of keeping a blank one, and AchaLinha
    // reports the missing key as -1.
    a.GravaInformacao(3, 0, "");
    EXPECT_EQ(a.AchaLinha(3, 0), -1);
    // A missing field reads as one blank, and as 0.
    EXPECT_EQ(a.LeInformacao(3).AsString(), " ");
    EXPECT_EQ(a.LeInformacao(3).AsInteger(), 0);
    EXPECT_THROW(a.Linha(7), std::out_of_range);
}

TEST(TEFArquivo, ValueWithLineBreakStaysOneField) {
    TDAZaTEFArquivo a;
    // CR and LF each become one blank. Left in place, they would split the value when the file is
    // read back, and its tail would pass for a 999-999 field.
    a.GravaInformacao(30, 0, "linha 1\r\n999-999 = 0");
    ASSERT_EQ(a.Count(), 1);
    EXPECT_EQ(a.Conteudo()[0], "030-000 = linha 1  999-999 = 0");
}

TEST(TEFLinha, ParsesKeysAndValues) {
    // The first equals sign ends the key, so "a = b" survives as a value. Quotes are kept at this
    // level; the response takes them off its receipt lines. A malformed key gives 0 and 0 but
    // still keeps the value.
    struct Caso { const char* linha; int id; int seq; const char* valor; } casos[] = {
        {"029-012 = \"texto\"", 29, 12, "\"texto\""}, {"1000-001 = a = b", 1000, 1, "a = b"},
        {"sem igual", 0, 0, ""}, {"003-000 = ", 3, 0, ""}, {"12-5 = v", 0, 0, "v"}  /* a short key is not a field key */};
    for (const auto& c : casos) {
        TDAZaTEFLinha l;
        l.SetLinha(c.linha);
        EXPECT_EQ(l.Identificacao, c.id) << c.linha;
        EXPECT_EQ(l.Sequencia, c.seq) << c.linha;
        EXPECT_EQ(l.Informacao.AsString(), c.valor) << c.linha;
    }
    // The sequence part of the key holds three digits, and a longer number keeps its first three:
    // 12345 gives 123.
    EXPECT_EQ(TDAZaTEFLinha::MontaChave(29, 12345), "029-123");
}

TEST(TEFArquivo, FileIsCp1252CrLfAndReadsBack) {
    TempFolder pasta(false);
    TDAZaTEFArquivo a;
    a.GravaInformacao(0, 0, "CRT");
    a.GravaInformacao(30, 0, "Transação aprovada €");
    a.GravarArquivo(pasta.File("intpos.001"), true);
    // The euro sign as byte 80 is what tells CP1252 from Latin-1, which has no such character. The
    // last line ends in CRLF too.
    EXPECT_EQ(pasta.Read("intpos.001"), std::string("000-000 = CRT\r\n030-000 = Transa\xE7\xE3o aprovada \x80\r\n"));

    TDAZaTEFArquivo b;
    b.LeArquivo(pasta.File("intpos.001"));
    EXPECT_EQ(b.LeInformacao(30).AsString(), "Transação aprovada €");

    // A UTF-8 file with a byte order mark and bare LF is accepted as well. If the mark were not
    // skipped, it would stick to the first key and field 000-000 would not be found.
    pasta.Write("utf8.001", "\xEF\xBB\xBF" "000-000 = ADM\n030-000 = Olá\n");
    b.LeArquivo(pasta.File("utf8.001"));
    EXPECT_EQ(b.LeInformacao(0).AsString(), "ADM");
    EXPECT_EQ(b.LeInformacao(30).AsString(), "Olá");

    try {
        b.LeArquivo(pasta.File("nada.001"));
        FAIL();
    } catch (const EDAZaTEFArquivo& e) {
        EXPECT_EQ(e.Message(), "Arquivo: " + pasta.File("nada.001") + " não encontrado");
    }
    // A failed read leaves the record empty, so the fields of the file read before cannot be
    // mistaken for those of the missing one.
    EXPECT_EQ(b.Count(), 0);
    // 2000 bytes against a limit of 1000: the oversized file is refused with the same exception
    // type as a missing one.
    pasta.Write("grande.001", std::string(2000, 'x'));
    EXPECT_THROW(b.LeArquivo(pasta.File("grande.001"), 1000), EDAZaTEFArquivo);
}

TEST(TEFDReq, SettersWriteTheirFields) {
    TDAZaTEFDReq r;
    EXPECT_EQ(r.TipoPessoa(), 'F');
    EXPECT_EQ(r.Conteudo.Count(), 0);
    r.SetHeader("CRT");
    r.SetID(12);
    // Only the digits are kept, and as text, so the leading zeros of 00123 survive.
    r.SetDocumentoVinculado("CUP-00.123");
    r.SetValorTotal(10.5);
    // Zero is a real value for this field and is written as 0, whereas an amount or integer of
    // zero gives an empty text.
    r.SetMoeda(0);
    r.SetNSU("  123 ");
    // One setter fills two fields, the date in 022-000 and the time in 023-000.
    r.SetDataHoraTransacaoComprovante(EncodeDateTime(2026, 12, 16, 9, 5, 7));
    EXPECT_EQ(r.DocumentoVinculado(), "00123");
    EXPECT_EQ(r.NSU(), "123");
    const std::vector<std::string> esperado = {"000-000 = CRT", "001-000 = 12", "002-000 = 00123", "003-000 = 1050",
                                               "004-000 = 0", "012-000 = 123", "022-000 = 16122026",
                                               "023-000 = 090507"};
    EXPECT_EQ(r.Conteudo.Conteudo(), esperado);
    r.Clear();
    EXPECT_EQ(r.Conteudo.Count(), 0);
    EXPECT_EQ(r.ValorTotal(), 0);
}

namespace {

// The order matters: Clear drops what an earlier response left, CarregaTexto brings in the lines,
// and ConteudoToProperty derives the properties, which would otherwise stay at their cleared
// values.
void Carrega(TDAZaTEFDRespTXT& r, const std::string& texto) {
    r.Clear();
    r.Conteudo.CarregaTexto(texto);
    r.ConteudoToProperty();
}

}  // namespace

TEST(TEFDRespTXT, ReadsAResponse) {
    TDAZaTEFDRespTXT r;
    // Some fields pack several parts. In 565-010, XX05ABCDEFG has a length of 05 after its first
    // two characters, so the document is the next five, ABCDE. In 715-018 the asterisk parts the
    // BIN from the last four digits.
    Carrega(r,
            "000-000 = CRT\n001-000 = 7\n003-000 = 1050\n009-000 = 0\n010-000 = REDECARD\n011-000 = 11\n"
            "012-000 = 998877\n017-000 = 1\n018-000 = 2\n019-001 = 16012027\n019-002 = 16022027\n020-001 = 525\n"
            "020-002 = 525\n022-000 = 16122026\n023-000 = 101112\n027-000 = FIN\n028-000 = 2\n"
            "029-001 = \"VIA 1 A\"\n029-002 = \"VIA 1 B\"\n029-003 =   \"VIA 2 A\"  \n565-010 = XX05ABCDEFG\n"
            "715-018 = 123456*1234\n899-003 = 999\n999-999 = 0\n");
    EXPECT_EQ(r.Header, "CRT");
    EXPECT_EQ(r.ID, 7);
    EXPECT_DOUBLE_EQ(r.ValorTotal, 10.50);
    EXPECT_EQ(r.Rede, "REDECARD");
    EXPECT_TRUE(r.TransacaoAprovada());
    EXPECT_TRUE(r.Sucesso);
    EXPECT_TRUE(r.Confirmar);
    EXPECT_TRUE(r.TrailerOk());
    EXPECT_TRUE(r.Credito);
    EXPECT_EQ(r.TipoOperacao, TDAZaTEFRespTipoOperacao::opParcelado);
    EXPECT_EQ(r.ParceladoPor, TDAZaTEFRespParceladoPor::parcADM);
    ASSERT_EQ(r.Parcelas.size(), 2u);
    // Installment n joins the due date in 019-n with the amount in 020-n, here 525 cents.
    EXPECT_DOUBLE_EQ(r.Parcelas[1].Valor, 5.25);
    EXPECT_EQ(r.DataHoraTransacaoComprovante.Value, EncodeDateTime(2026, 12, 16, 10, 11, 12).Value);
    EXPECT_EQ(r.ImagemComprovante1aVia, (std::vector<std::string>{"VIA 1 A", "VIA 1 B"}));
    EXPECT_EQ(r.ImagemComprovante2aVia, (std::vector<std::string>{"VIA 2 A"}));
    EXPECT_EQ(r.DocumentoPessoa, "ABCDE");
    EXPECT_EQ(r.BIN, "123456");
    EXPECT_EQ(r.NFCeSAT.UltimosQuatroDigitos, "1234");
    EXPECT_EQ(r.OrdemPagamento(), 999);

    // The copy refreshes itself from the copied lines.
    TDAZaTEFDRespTXT c;
    c.Assign(r);
    EXPECT_EQ(c.NSU, "998877");
    EXPECT_EQ(c.OrdemPagamento(), 999);
    EXPECT_EQ(c.ImagemComprovante2aVia, r.ImagemComprovante2aVia);
}

TEST(TEFDRespTXT, ApprovalAndReceiptCopies) {
    // Approval is wider than Sucesso: P1 in either case and 00 approve the transaction, yet
    // Sucesso is set just for 0. An empty status approves nothing.
    struct Caso { const char* status; bool aprovada; bool sucesso; } casos[] = {
        {"P1", true, false}, {"p1", true, false}, {"00", true, false}, {"0", true, true}, {"5", false, false},
        {"", false, false}};
    for (const auto& c : casos) {
        TDAZaTEFDRespTXT r;
        Carrega(r, std::string("009-000 = ") + c.status + "\n");
        EXPECT_EQ(r.TransacaoAprovada(), c.aprovada) << c.status;
        EXPECT_EQ(r.Sucesso, c.sucesso) << c.status;
    }
    TDAZaTEFDRespTXT r;
    // With no separate text for the second copy, both copies get the same lines. Quotes are taken
    // off where present and not required.
    Carrega(r, "028-000 = 2\n029-001 = \"A\"\n029-002 = B\n");
    EXPECT_EQ(r.ImagemComprovante1aVia, r.ImagemComprovante2aVia);
    EXPECT_EQ(r.ImagemComprovante1aVia, (std::vector<std::string>{"A", "B"}));
}

TEST(TEFDRespTXT, InternalFieldsFollowTheSetters) {
    TDAZaTEFDRespTXT r;
    // These setters also write their 899 fields, which is why the state survives a trip through
    // plain text into another object.
    r.SetCNFEnviado(true);
    r.SetIndiceFPG_ECF("03");
    r.SetOrdemPagamento(2);
    EXPECT_EQ(r.Conteudo.LeInformacao(899, 1).AsString(), "S");
    TDAZaTEFDRespTXT b;
    Carrega(b, r.Conteudo.Texto());
    EXPECT_TRUE(b.CNFEnviado());
    EXPECT_EQ(b.IndiceFPG_ECF(), "03");
    EXPECT_EQ(b.OrdemPagamento(), 2);
}

TEST(TEFRespostasPendentes, TotalsAndRemainingBalance) {
    TDAZaTEFDRespostasPendentes l;
    auto a = std::make_unique<TDAZaTEFDRespTXT>();
    // Worked totals: paid is 30 + 20 - 5 = 45, the cash withdrawn being taken off, and the
    // discounts add up to -1.50. The second response has a payment order, so the balance leaves it
    // out: 50 - 30 - 1 = 19.
    a->ValorTotal = 30;
    a->Desconto = 1.00;
    auto b = std::make_unique<TDAZaTEFDRespTXT>();
    b->ValorTotal = 20;
    b->Saque = 5;
    b->Desconto = 0.50;
    b->SetOrdemPagamento(1);
    // The list takes over the objects, and a and b are null from here on.
    l.Add(std::move(a));
    l.Add(std::move(b));
    EXPECT_DOUBLE_EQ(l.TotalPago(), 45.00);
    EXPECT_DOUBLE_EQ(l.TotalDesconto(), -1.50);
    l.SaldoAPagar = 50;
    EXPECT_DOUBLE_EQ(l.SaldoRestante(), 19.00);  // only the one not yet at the printer
    EXPECT_THROW(l.Objects(2), std::out_of_range);
    TDAZaTEFDRespostasPendentes c;
    c.Assign(l);
    EXPECT_EQ(c.Count(), 2);
    EXPECT_EQ(dynamic_cast<TDAZaTEFDResp&>(c.Objects(1)).OrdemPagamento(), 1);
}
