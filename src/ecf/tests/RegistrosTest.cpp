// The rows of the fiscal printer's tables: their text forms both ways, the rate type, the lists'
// positions and bounds, the payment forms' order and the consumer of the coupon.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "base/DateTime.h"
#include "base/Exception.h"
#include "ecf/DAZaECFErros.h"
#include "ecf/DAZaECFRegistros.h"

namespace vantre {
namespace {

// Checks the row types as plain values, with no driver or component behind them: fields are set,
// AsString and SetAsString carry them to and from text, and the setters are given values they must
// refuse. The text separates parts with a bar, uses the decimal comma and writes a true flag as -1
// and a false one as 0. Refusals are followed by a check that the object kept its former state,
// which callers may rely on. The list tests then cover numbering, bounds and sorting, and the last
// test covers the consumer's rules.
TEST(ECFRegistros, TextFormsWriteAndReadBack) {
    TDAZaECFAliquota a;
    a.Sequencia = 1;
    a.Indice = "01";
    a.Aliquota = 18;
    a.Total = 10.5;
    EXPECT_EQ(a.AsString(), "1|01|18|T|10,5|");
    a.Total = 2.675;  // the total is rounded to 2 places, halves to even on the decimal value
    EXPECT_EQ(a.AsString(), "1|01|18|T|2,68|");

    TDAZaECFAliquota b;
    // The type is given in lower case and read back as S: an Aliquota folds case when it reads its
    // text.
    b.SetAsString("3|T03|7,5|s|12,34|");
    EXPECT_EQ(b.Sequencia, 3);
    EXPECT_EQ(b.Indice, "T03");
    EXPECT_DOUBLE_EQ(b.Aliquota, 7.5);
    EXPECT_EQ(b.Tipo(), 'S');
    EXPECT_DOUBLE_EQ(b.Total, 12.34);

    TDAZaECFTotalizadorNaoTributado t;
    t.Indice = "FS1";
    t.SetTipo('S');
    // The tie goes to the even digit, so 1.005 becomes 1.00, and the trailing zeros are dropped,
    // which leaves "1".
    t.Total = 1.005;
    EXPECT_EQ(t.AsString(), "FS1|S|1|");

    TDAZaECFFormaPagamento f;
    f.Indice = "02";
    f.Descricao = "CARTÃO";
    f.PermiteVinculado = false;
    f.Total = 99.9;
    // The time has to survive as well as the date; the row writes both, with two digits for day,
    // month, hour, minute and second.
    f.Data = EncodeDateTime(2024, 3, 1, 14, 5, 9);
    f.TipoDoc = "CF";
    EXPECT_EQ(f.AsString(), "02|CARTÃO|0|99,9|01/03/2024 14:05:09|CF|");
    TDAZaECFFormaPagamento g;
    // Comparing the two texts covers all six parts at once, including the false flag and the date
    // with its time.
    g.SetAsString(f.AsString());
    EXPECT_EQ(g.AsString(), f.AsString());

    TDAZaECFRelatorioGerencial r;
    r.Indice = "01";
    r.Descricao = "TEF";
    r.Contador = 12;
    EXPECT_EQ(r.AsString(), "01|TEF|12");  // no final bar
    TDAZaECFRelatorioGerencial r2;
    r2.SetAsString("02|CONTA|7");
    EXPECT_EQ(r2.Indice, "02");
    EXPECT_EQ(r2.Contador, 7);

    TDAZaECFComprovanteNaoFiscal c;
    c.Indice = "1";
    c.Descricao = "SANGRIA";
    c.FormaPagamento = "01";
    c.Total = 50;
    c.Contador = 3;
    // PermiteVinculado was not set here, so the -1 in the third part shows that a new voucher row
    // allows a linked voucher.
    EXPECT_EQ(c.AsString(), "1|SANGRIA|-1|01|50|3|");
    TDAZaECFComprovanteNaoFiscal c2;
    c2.SetAsString("2|SUPRIMENTO|0|03|25,5|4|");
    EXPECT_FALSE(c2.PermiteVinculado);
    EXPECT_EQ(c2.FormaPagamento, "03");
    EXPECT_DOUBLE_EQ(c2.Total, 25.5);
    EXPECT_EQ(c2.Contador, 4);
}

TEST(ECFRegistros, AShortOrBadTextChangesNothing) {
    TDAZaECFAliquota a;
    a.Indice = "01";
    a.Aliquota = 18;
    // A rate needs five parts. The bar at the end closes the third part and does not open a
    // fourth, so the text is ignored without an exception.
    a.SetAsString("2|02|7|");  // three parts
    EXPECT_EQ(a.AsString(), "0|01|18|T|0|");
    a.SetAsString("2|02|7|S|");  // the final empty part does not count
    EXPECT_EQ(a.AsString(), "0|01|18|T|0|");
    // A part that does not convert raises before any field is written.
    EXPECT_THROW(a.SetAsString("2|02|7|S|dez|"), EConvertError);
    // All the numbers convert here, but X is no valid type. The row still keeps its sequence 0 and
    // index 01, so the type is checked before the other fields are stored.
    EXPECT_THROW(a.SetAsString("2|02|7|X|1|"), EDAZaECFErro);
    EXPECT_EQ(a.AsString(), "0|01|18|T|0|");

    TDAZaECFFormaPagamento f;
    f.Descricao = "DINHEIRO";
    // The bad flag comes after a good index and description, so an assignment made part by part
    // would already have replaced DINHEIRO.
    EXPECT_THROW(f.SetAsString("01|CHEQUE|talvez|1|01/03/2024 00:00:00||"), EConvertError);
    // The flag and the total are valid this time; day 32 of month 13 is what fails to convert.
    EXPECT_THROW(f.SetAsString("01|CHEQUE|-1|1|32/13/2024 00:00:00|CF|"), EConvertError);
    EXPECT_EQ(f.Descricao, "DINHEIRO");

    TDAZaECFTotalizadorNaoTributado t;
    t.SetAsString("F1|T|");  // two parts
    EXPECT_EQ(t.Indice, "");
    EXPECT_THROW(t.SetAsString("F1|s|1|"), EDAZaECFErro);  // no case folding for a totalizer
}

// Runs one table of characters through both SetTipo methods, because their rules differ: the rate
// folds case and takes a blank as T, while the totalizer accepts just the capitals S and T.
TEST(ECFRegistros, RateType) {
    const std::string mensagem = "Valores válidos para TDAZaECFAliquota.Tipo: \"T\" - ICMS ou \"S\" - ISS";
    struct Caso {
        char tipo;
        char aliquota;      // 0: refused
        char totalizador;   // 0: refused
    };
    // Example: 's' gives S on the rate but raises on the totalizer, and ' ' gives T on the rate
    // but also raises on the totalizer.
    const Caso casos[] = {{'S', 'S', 'S'}, {'T', 'T', 'T'}, {'s', 'S', 0}, {'t', 'T', 0},
                          {' ', 'T', 0},   {'X', 0, 0},     {'1', 0, 0}};
    for (const Caso& c : casos) {
        SCOPED_TRACE(std::string(1, c.tipo));
        TDAZaECFAliquota a;
        TDAZaECFTotalizadorNaoTributado t;
        if (c.aliquota) {
            a.SetTipo(c.tipo);
            EXPECT_EQ(a.Tipo(), c.aliquota);
        } else {
            try {
                a.SetTipo(c.tipo);
                // Reached when SetTipo returns normally; without it a missing exception would pass
                // unnoticed.
                ADD_FAILURE() << "accepted";
            } catch (const EDAZaECFErro& e) {
                EXPECT_EQ(e.Message(), mensagem);
            }
            // The object is new in each round, so T is the type it was built with, and the refused
            // call has left it alone.
            EXPECT_EQ(a.Tipo(), 'T');
        }
        if (c.totalizador) {
            t.SetTipo(c.tipo);
            EXPECT_EQ(t.Tipo(), c.totalizador);
        } else {
            EXPECT_THROW(t.SetTipo(c.tipo), EDAZaECFErro);
        }
    }
}

TEST(ECFRegistros, ListsNumberTheirRatesAndCheckTheirBounds) {
    TDAZaECFAliquotas lista;
    // New appends a row and numbers it, so Sequencia is the zero-based position plus one.
    for (int i = 0; i < 3; ++i) lista.New();
    EXPECT_EQ(lista[0].Sequencia, 1);
    EXPECT_EQ(lista[2].Sequencia, 3);
    auto outra = std::make_unique<TDAZaECFAliquota>();
    outra->Indice = "04";
    // Add returns the zero-based position, 3, while the row it took over gets Sequencia 4,
    // following the same rule as New.
    EXPECT_EQ(lista.Add(std::move(outra)), 3);
    EXPECT_EQ(lista[3].Sequencia, 4);
    try {
        // With four rows the last valid position is 3, so 4 is the first one out of bounds; the
        // message repeats the index asked for.
        lista.GetObject(4);
        ADD_FAILURE() << "read past the end";
    } catch (const EListaIndiceInvalido& e) {
        EXPECT_EQ(e.Message(), "Índice fora dos limites da lista (4)");
    }
    EXPECT_THROW(lista.GetObject(-1), EListaIndiceInvalido);
    EXPECT_THROW(lista.SetObject(9, std::make_unique<TDAZaECFAliquota>()), EListaIndiceInvalido);

    TDAZaECFFormasPagamento formas;
    formas.New().Descricao = "A";
    // Inserting at 0 moves the existing row "A" to position 1 instead of replacing it.
    formas.Insert(0, std::make_unique<TDAZaECFFormaPagamento>());
    formas[0].Descricao = "B";
    EXPECT_EQ(formas[1].Descricao, "A");
    // The list holds two rows, so 3 lies beyond even the place just after the last one.
    EXPECT_THROW(formas.Insert(3, std::make_unique<TDAZaECFFormaPagamento>()), EListaIndiceInvalido);
}

TEST(ECFRegistros, PaymentFormsSortByDateThenDescription) {
    TDAZaECFFormasPagamento formas;
    auto forma = [&](const char* descricao, int dia) {
        TDAZaECFFormaPagamento& f = formas.New();
        f.Descricao = descricao;
        // The hour is the same for all rows, so the order depends on the day and, within a day, on
        // the description.
        f.Data = EncodeDateTime(2024, 3, dia, 18, 0, 0);
    };
    forma("Dinheiro", 2);
    forma(" cheque", 2);
    forma("Vale", 1);
    forma("Cartão", 2);
    formas.Ordenar();
    std::vector<std::string> ordem;
    for (const auto& f : formas) ordem.push_back(f.Descricao);
    // Vale comes first by its earlier day. Among the rest, " cheque" falls between Cartão and
    // Dinheiro, so neither its leading blank nor its lower case counts; a plain byte comparison
    // would put it ahead of both. The description itself keeps its blank.
    EXPECT_EQ(ordem, (std::vector<std::string>{"Vale", "Cartão", " cheque", "Dinheiro"}));
}

TEST(ECFRegistros, ConsumerRules) {
    TDAZaECFConsumidor c;
    EXPECT_FALSE(c.Atribuido());
    EXPECT_TRUE(c.Enviado());  // nobody to send
    struct Caso {
        const char *documento, *nome, *endereco, *erro;
    };
    // Blanks alone count as missing, for the document and for the name. A name may be left out,
    // but not when an address is given.
    const Caso recusados[] = {{"", "Ana", "", "CPF/CNPJ Não informado"},
                              {"   ", "Ana", "", "CPF/CNPJ Não informado"},
                              {"123", "  ", "Rua A", "Para informar o Endereço é necessário informar o Nome"}};
    for (const Caso& r : recusados) {
        try {
            c.AtribuiConsumidor(r.documento, r.nome, r.endereco);
            ADD_FAILURE() << "accepted " << r.documento;
        } catch (const EDAZaECFErro& e) {
            EXPECT_EQ(e.Message(), r.erro);
        }
    }
    // The third refused call had a valid document, so this also shows that nothing is stored
    // before the checks are through.
    EXPECT_FALSE(c.Atribuido());
    c.AtribuiConsumidor(" 123.456.789-09 ", " Ana ", "");
    EXPECT_EQ(c.Documento(), "123.456.789-09");
    EXPECT_EQ(c.Nome(), "Ana");
    EXPECT_TRUE(c.Atribuido());
    EXPECT_FALSE(c.Enviado());
    c.SetEnviado(true);
    EXPECT_TRUE(c.Enviado());
    c.AtribuiConsumidor("123", "", "");  // a new consumer is not sent yet
    EXPECT_FALSE(c.Enviado());
    // Clearing returns to the starting state, in which Enviado is true because no consumer is
    // waiting to be sent.
    c.Zera();
    EXPECT_FALSE(c.Atribuido());
    EXPECT_TRUE(c.Enviado());
}

}  // namespace
}  // namespace vantre
