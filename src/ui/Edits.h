#pragma once
// The small edits of every screen: money and numbers with the pt-BR mask, dates dd/mm/yyyy, and
// masks of CPF, CNPJ and CEP.

#include <QLineEdit>
#include <string>
#include <string_view>

#include "base/DateTime.h"

namespace vantre {

// The masks of the registers (base's AplicaMascara: each "9" takes the next digit, each "A" the
// next letter or digit, in capitals). The CNPJ takes the alphanumeric form as well.
inline constexpr std::string_view MaskCPF = "999.999.999-99";
inline constexpr std::string_view MaskCNPJ = "AA.AAA.AAA/AAAA-99";
inline constexpr std::string_view MaskCEP = "99999-999";

// A number with a fixed count of decimals, shown "#,##0.00" (decimal comma, thousands dots).
// A "." typed on either keyboard is the decimal comma; the text is normalised on leaving.
class TMoneyEdit : public QLineEdit {
    Q_OBJECT
public:
    explicit TMoneyEdit(QWidget* parent = nullptr, int decimals = 2);
    void SetDecimals(int decimals);
    int Decimals() const { return decimals_; }
    std::string Mask() const;  // "#,##0.00" for two decimals, "#,##0" for none
    double Value() const;      // 0 when empty
    void SetValue(double value);

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    int decimals_;
};

// A date typed as dd/mm/yyyy. The keypad "+" and "-" add and subtract a day; on an empty date
// they start from today.
class TDateEdit : public QLineEdit {
    Q_OBJECT
public:
    explicit TDateEdit(QWidget* parent = nullptr);
    bool IsEmpty() const;
    bool IsValid() const;  // a full, existing date
    TDateTime Date() const;  // the date at 00:00; the zero date when empty or not a date
    void SetDate(TDateTime date);  // the zero date empties the edit
    void Clear();

protected:
    void keyPressEvent(QKeyEvent* event) override;
};

// A text laid into a mask as it is typed (MaskCPF, MaskCNPJ, MaskCEP, or any other); a letter
// typed where the mask takes one shows in capitals, anywhere else it is left out.
class TMaskEdit : public QLineEdit {
    Q_OBJECT
public:
    explicit TMaskEdit(QWidget* parent = nullptr, std::string mask = {});
    void SetEditMask(std::string mask);
    const std::string& EditMask() const { return mask_; }
    std::string Unmasked() const;  // the characters the mask holds, without its own signs
    void SetValue(const std::string& text);  // any text: its characters are laid into the mask

private:
    void Reformat();
    std::string mask_;
};

}  // namespace vantre
