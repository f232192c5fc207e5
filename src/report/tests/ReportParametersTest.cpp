/*
 * Checks how a report's parameters are asked for and validated, with scripted dialogs in place of
 * a user. Answers are queued before PerguntaParametros runs and are used up in order, so each
 * queue must match the questions exactly. ValidaParametro is also called directly for single
 * values.
 */
#include "report/ReportParameters.h"

#include <gtest/gtest.h>

#include "support/ScriptedDialogs.h"

namespace vantre {
namespace {

TReport WithParameters() {
    TReport r;
    r.Parameters.push_back({"pInicio", "Data inicial", "date", "", true});
    r.Parameters.push_back({"pTurno", "Turno", "integer", "", true});
    // The false at the end keeps this one from being asked.
    r.Parameters.push_back({"sUsuario", "", "string", "MARIA", false});  // set by the caller
    return r;
}

TEST(ReportParameters, AsksEachUntilValidAndKeepsTheCallersOnes) {
    test::ScriptedDialogs dialogs;
    TReport r = WithParameters();
    // No such calendar day exists, so a message follows and the same question returns. The next
    // answer is accepted and stored with a two-digit day; the third goes to the second parameter.
    dialogs.Input("31/02/2026");
    dialogs.Input("1/12/2026");
    dialogs.Input("7");
    ASSERT_TRUE(PerguntaParametros(r));
    EXPECT_EQ(r.FindParameter("pInicio")->Value, "01/12/2026");
    EXPECT_EQ(r.FindParameter("pTurno")->Value, "7");
    EXPECT_EQ(r.FindParameter("sUsuario")->Value, "MARIA");
    std::vector<std::string> shown;
    for (auto& d : dialogs.Shown()) shown.push_back(d.Kind + ": " + d.Text);
    EXPECT_EQ(shown, (std::vector<std::string>{"input: Data inicial:", "message: Valor inválido para Data inicial: 31/02/2026",
                                               "input: Data inicial:", "input: Turno:"}));
}

TEST(ReportParameters, CancelLeavesEveryValueAsItWas) {
    test::ScriptedDialogs dialogs;
    TReport r = WithParameters();
    dialogs.Input("01/12/2026");
    // The first answer was valid, yet it must not be stored: values are written only once no
    // question is left to cancel.
    dialogs.CancelInput();
    EXPECT_FALSE(PerguntaParametros(r));
    EXPECT_EQ(r.FindParameter("pInicio")->Value, "");
    struct Case { const char* type; const char* text; bool ok; const char* value; };
    // A decimal comma is turned into a point, "4.0" is refused as an integer, and a string keeps
    // its outer spaces.
    for (Case c : {Case{"number", "12,5", true, "12.5"}, Case{"number", "1.2.3", false, ""}, Case{"integer", "4.0", false, ""},
                   Case{"string", " livre ", true, " livre "}}) {
        std::string v;
        TReportParameter p{"p", "", c.type, "", true};
        EXPECT_EQ(ValidaParametro(p, c.text, v), c.ok) << c.type << " " << c.text;
        // The output value is checked only for accepted texts.
        if (c.ok) {
            EXPECT_EQ(v, c.value);
        }
    }
}

}  // namespace
}  // namespace vantre
