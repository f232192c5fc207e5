// The FiscNET frames on their own: the command frame and its parameters, the escaping of texts,
// the reply parser, the document codes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/DateTime.h"
#include "ecf/drivers/fiscnet/DAZaECFFiscNET.h"
#include "support/ecf/MensagemDoErro.h"

namespace vantre {
namespace {

// Checks the text of command frames, the parsing of replies and the code tables directly on the
// classes, with no printer or port. A command is named first and then given its parameters, and
// Comando puts the frame together; a reply goes the other way, from SetResposta to its counter,
// code and values. This helper reaches a wanted counter by naming the command n times, since each
// naming advances the counter by one.
TDAZaECFFiscNETComando ComContador(int n, const std::string& nome) {
    TDAZaECFFiscNETComando c;
    for (int i = 0; i < n; ++i) c.SetNomeComando(nome);
    return c;
}

TEST(FiscNETQuadros, TheProtocolsLiteralFrames) {
    // The last field counts the characters from the opening brace to the end of the parameters,
    // without the semicolon after them: "{7;AbreGaveta;" is 14.
    EXPECT_EQ(ComContador(7, "AbreGaveta").Comando(), "{7;AbreGaveta;;14}");
    // The blanks around the name are trimmed before it enters the frame and the count: 13
    // characters up to the parameters and 17 for them make 30.
    TDAZaECFFiscNETComando c = ComContador(8, "  LeInteiro ");
    c.AddParamString("NomeInteiro", "COO");
    EXPECT_EQ(c.Comando(), "{8;LeInteiro;NomeInteiro=\"COO\";30}");
}

TEST(FiscNETQuadros, TheCounterRunsFrom1To250AndNamingClearsTheCommand) {
    TDAZaECFFiscNETComando c = ComContador(250, "X");
    EXPECT_EQ(c.Cont(), 250);
    c.SetTimeOut(30);
    c.AddParamInteger("A", 1);
    // The 251st naming wraps the counter to 1, not 0. It also drops the time-out and the
    // parameters, so both must be set after the name.
    c.SetNomeComando("Y");
    EXPECT_EQ(c.Cont(), 1);
    EXPECT_EQ(c.TimeOut(), 0);
    EXPECT_TRUE(c.Params().empty());
}

TEST(FiscNETQuadros, ParametersOfEveryKind) {
    struct Caso {
        void (*adiciona)(TDAZaECFFiscNETComando&);
        std::vector<std::string> esperado;
    };
    // An empty text adds no parameter at all. A lone backslash is doubled, but one that already
    // begins an \x escape is left as it is. Trailing blanks go while the line feed before them
    // stays, as \x0A. Numbers take a decimal comma, at most four decimals and no trailing zeros,
    // so 1.03125 goes out as 1,0312. A date parameter carries the day unless 'H' asks for the
    // hour.
    const Caso casos[] = {
        {[](TDAZaECFFiscNETComando& c) { c.AddParamString("Nome", ""); }, {}},
        {[](TDAZaECFFiscNETComando& c) { c.AddParamString("T", "a\"b"); }, {"T=\"a\\\"b\""}},
        {[](TDAZaECFFiscNETComando& c) { c.AddParamString("T", "a\\b"); }, {"T=\"a\\\\b\""}},
        {[](TDAZaECFFiscNETComando& c) { c.AddParamString("T", "\\x41"); }, {"T=\"\\x41\""}},
        {[](TDAZaECFFiscNETComando& c) { c.AddParamString("T", "a\xE7" "b\n  "); }, {"T=\"a\\xE7b\\x0A\""}},
        {[](TDAZaECFFiscNETComando& c) { c.AddParamDouble("V", 1.03125, "Valor"); }, {"V=1,0312"}},
        {[](TDAZaECFFiscNETComando& c) { c.AddParamDouble("V", 10, "Valor"); }, {"V=10"}},
        {[](TDAZaECFFiscNETComando& c) { c.AddParamDouble("V", 0.5, "Valor"); }, {"V=0,5"}},
        {[](TDAZaECFFiscNETComando& c) { c.AddParamDouble("V", -2.5, "Valor", true); }, {"V=-2,5"}},
        {[](TDAZaECFFiscNETComando& c) { c.AddParamInteger("I", -12); }, {"I=-12"}},
        {[](TDAZaECFFiscNETComando& c) { c.AddParamBool("B", true), c.AddParamBool("C", false); }, {"B=t", "C=f"}},
        {[](TDAZaECFFiscNETComando& c) { c.AddParamDateTime("D", EncodeDateTime(2024, 3, 9, 7, 5, 4)); },
         {"D=#09/03/2024#"}},
        {[](TDAZaECFFiscNETComando& c) { c.AddParamDateTime("H", EncodeDateTime(2024, 3, 9, 7, 5, 4), 'H'); },
         {"H=#07:05:04#"}},
    };
    for (const Caso& caso : casos) {
        TDAZaECFFiscNETComando c;
        // The name has to come before the parameter, because naming clears the list.
        c.SetNomeComando("C");
        caso.adiciona(c);
        EXPECT_EQ(c.Params(), caso.esperado);
    }
}

TEST(FiscNETQuadros, ParametersAreSeparatedByOneBlankAndCounted) {
    TDAZaECFFiscNETComando c = ComContador(3, "VendeItem");
    c.AddParamInteger("CodAliquota", 0);
    c.AddParamDouble("PrecoUnitario", 2.5, kCampoValorUnitario);
    // The 44 is 13 characters up to the parameters, 13 for the first, one blank and 17 for the
    // second.
    EXPECT_EQ(c.Comando(), "{3;VendeItem;CodAliquota=0 PrecoUnitario=2,5;44}");
}

TEST(FiscNETQuadros, RepliesTakenApart) {
    struct Caso {
        std::string resposta;
        int cont, codigo;
        std::vector<std::string> valores;
    };
    // Quotes and # marks are stripped, and a semicolon inside a text does not split the fields.
    // \x0A and an escaped quote are decoded, but a doubled backslash stays doubled, unlike a
    // strict reversal of the command's escaping. The closing number is not held against the
    // length: the 8031 reply ends in 9 and is still read.
    const Caso casos[] = {
        {"{5;0;ValorTexto=\"um\\x0Adois\";27}", 5, 0, {"ValorTexto=um\ndois"}},
        {"{5;0;ValorTexto=\"diz \\\"oi\\\"\";20}", 5, 0, {"ValorTexto=diz \"oi\""}},
        {"{6;0;ValorTexto=\"a;b\" ValorInteiro=42 ValorData=#01/02/2024#;40}",
         6,
         0,
         {"ValorTexto=a;b", "ValorInteiro=42", "ValorData=01/02/2024"}},
        {"{9;0;;5}", 9, 0, {}},
        {"{9;8031;NomeErro=\"ErroCMDDepartamento\" Circunstancia=\"x\";9}", 9, 8031,
         {"NomeErro=ErroCMDDepartamento", "Circunstancia=x"}},
        {"{9;0;V=\"a\\\\b\";9}", 9, 0, {"V=a\\\\b"}},
    };
    for (const Caso& caso : casos) {
        TDAZaECFFiscNETResposta r;
        r.SetResposta(caso.resposta);
        EXPECT_EQ(r.Cont(), caso.cont) << caso.resposta;
        EXPECT_EQ(r.CodRetorno(), caso.codigo) << caso.resposta;
        EXPECT_EQ(r.Params(), caso.valores) << caso.resposta;
    }
    TDAZaECFFiscNETResposta r;
    r.SetResposta("{1;0;;5}");
    // A name the reply lacks gives an empty text, so a caller cannot tell it from a value that
    // came empty.
    EXPECT_EQ(r.Valor("ValorTexto"), "");
}

TEST(FiscNETQuadros, ARepliesCounterAndCodeMustBeNumbers) {
    // The counter is checked first, so replies without one never reach the code. "{1;5}" has a
    // valid counter but is refused on its code, although a 5 follows.
    const std::pair<std::string, std::string> casos[] = {
        {"{x;0;;5}", "Num.Identificação inválido"},
        {"}", "Num.Identificação inválido"},
        {"{}", "Num.Identificação inválido"},
        {"{1;;;5}", "Cod.Retorno inválido"},
        {"{1;5}", "Cod.Retorno inválido"},
    };
    for (const auto& [resposta, erro] : casos) {
        TDAZaECFFiscNETResposta r;
        // The parser throws the bare message; the driver is what adds the printer's heading around
        // it.
        EXPECT_EQ(test::MensagemDoErro<EDAZaECFErro>([&] { r.SetResposta(resposta); }), erro) << resposta;
    }
}

TEST(FiscNETQuadros, DocumentCodesBothWays) {
    // Codes come out ascending and without repeats: 5 and 6 also belong to other types in the list
    // below, yet appear once here.
    EXPECT_EQ(TDAZaECFFiscNET::CodigosTipoDocumento({docCNF, docSangria}), "4,5,6");
    EXPECT_EQ(TDAZaECFFiscNET::CodigosTipoDocumento({docSangria, docSuprimento}), "5,6");
    EXPECT_EQ(TDAZaECFFiscNET::CodigosTipoDocumento({docRG, docLX, docCCD, docEstornoCCD}), "1,12,13,14,15,17");
    // docTodos empties the list even beside another type, and types without a code give the same
    // empty text.
    EXPECT_EQ(TDAZaECFFiscNET::CodigosTipoDocumento({docTodos, docLX}), "");
    EXPECT_EQ(TDAZaECFFiscNET::CodigosTipoDocumento({docCFBP, docSegViaCCD}), "");
    EXPECT_EQ(TDAZaECFFiscNET::TipoDocumentoDoCodigo(99), docNenhum);
    EXPECT_EQ(TDAZaECFFiscNET::TipoDocumentoDoCodigo(13), docCCD);
    // The way back is not an exact inverse: 5 appears in the list for withdrawals and supplies,
    // but it reads back as docCNF.
    EXPECT_EQ(TDAZaECFFiscNET::TipoDocumentoDoCodigo(5), docCNF);
    EXPECT_EQ(TDAZaECFFiscNET::MensagemErroDLL(-8), "Não existe redução executada na data informada.");
    // A code without a message gives an empty text, the same as 0.
    EXPECT_EQ(TDAZaECFFiscNET::MensagemErroDLL(-18), "");
    EXPECT_EQ(TDAZaECFFiscNET::MensagemErroDLL(0), "");
}

}  // namespace
}  // namespace vantre
