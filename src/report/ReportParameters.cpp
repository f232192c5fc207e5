/*
 * Asks the user for the report parameters marked as asked and normalises each answer by its type.
 * Answers are collected first and stored only once all are valid, so a cancelled dialog leaves the
 * report unchanged.
 */
#include "report/ReportParameters.h"

#include "base/Dialogs.h"
#include "base/Format.h"
#include "base/Text.h"

namespace vantre {

bool ValidaParametro(const TReportParameter& p, const std::string& text, std::string& value) {
    const std::string t = Trim(text);
    if (SameText(p.Type, "date")) {
        TDateTime d;
        if (!TryStrToDateTime(t, d)) return false;
        value = FormatDateTime("dd/mm/yyyy", d);
        return true;
    }
    if (SameText(p.Type, "integer")) {
        int64_t i;
        if (!TryStrToInt64(t, i)) return false;
        value = IntToStr(i);
        return true;
    }
    if (SameText(p.Type, "number")) {
        double v;
        if (!TryStrToFloat(t, v)) return false;
        // The stored number has a decimal point even if formatted with a comma: 2,5 becomes 2.5.
        value = StringReplaceAll(FloatToStr(v), ",", ".");
        return true;
    }
    // Other types accept the text untrimmed, even when empty.
    value = text;
    return true;
}

bool PerguntaParametros(TReport& report) {
    std::vector<std::string> answers;
    for (auto& p : report.Parameters) {
        if (!p.Asked) continue;
        std::string text = p.Value, value;
        for (;;) {
            // After a rejected answer, text still holds what was typed, so the user can correct
            // it.
            if (!GetDialogs().InputQuery("Parâmetros", (p.Caption.empty() ? p.Name : p.Caption) + ":", text)) return false;
            if (ValidaParametro(p, text, value)) break;
            MessageBox("Valor inválido para " + (p.Caption.empty() ? p.Name : p.Caption) + ": " + text, "Atenção",
                       DialogIcon::Warning);
        }
        answers.push_back(value);
    }
    size_t i = 0;
    // Answers match by position, so this loop must skip the same parameters as the first one.
    for (auto& p : report.Parameters)
        if (p.Asked) p.Value = answers[i++];
    return true;
}

}  // namespace vantre
