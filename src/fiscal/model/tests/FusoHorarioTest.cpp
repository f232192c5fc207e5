/*
 * Checks the UTC offset of Brazilian states, in minutes and as text, and the error raised for a
 * state that is not known.
 */
#include <gtest/gtest.h>

#include "fiscal/model/FusoHorario.h"

using namespace vantre;

TEST(FusoHorario, OffsetsOfTheStates) {
    const TDateTime quando = EncodeDateTime(2024, 5, 2, 14, 5, 9);
    struct Caso { const char* uf; int minutos; const char* texto; };
    // "am" in lower case shows that letter case does not matter.
    for (const Caso& c : {Caso{"SP", -180, "-03:00"}, Caso{"am", -240, "-04:00"}, Caso{"MT", -240, "-04:00"},
                          Caso{"MS", -240, "-04:00"}, Caso{"RO", -240, "-04:00"}, Caso{"RR", -240, "-04:00"},
                          Caso{"AC", -300, "-05:00"}, Caso{"PE", -180, "-03:00"}, Caso{"DF", -180, "-03:00"}}) {
        EXPECT_EQ(DeslocamentoMinutosUF(c.uf, quando), c.minutos) << c.uf;
        EXPECT_EQ(TextoDeslocamentoUF(c.uf, quando), c.texto) << c.uf;
    }
    // 90 minutes are 1 hour and 30, and a positive offset carries its sign too.
    EXPECT_EQ(TextoDeslocamento(90), "+01:30");
}

TEST(FusoHorario, UnknownStateRaises) {
    // Empty text and "EX" raise just like "XX"; there is no default offset.
    for (const char* uf : {"", "XX", "EX"}) {
        try {
            DeslocamentoMinutosUF(uf, TDateTime(0));
            FAIL() << uf;
        } catch (const EFusoHorarioErro& e) {
            EXPECT_NE(e.Message().find("fuso horário"), std::string::npos);
        }
    }
}
