/*
 * Line edits that keep their text in a fixed form while the operator types. The money edit
 * normalises on leaving, by reading its number back and writing it through the mask; the date edit
 * leans on Qt's input mask and checks the date only when asked; the mask edit lays its text out
 * again after each change typed. In all three the text itself is the only store of the value, so
 * every reading parses it afresh.
 */
#include "ui/Edits.h"

#include <QKeyEvent>
#include <QRegularExpressionValidator>
#include <cstdio>

#include "base/Format.h"
#include "base/TextUtils.h"
#include "ui/EventBoundary.h"

namespace vantre {
namespace {

QString Q(const std::string& s) { return QString::fromUtf8(s.data(), qsizetype(s.size())); }

// dd/mm/yyyy with every digit given and an existing date.
bool ParseDate(const QString& text, TDateTime& out) {
    // "31/12/2024" becomes "31122024", cut into year 2024, month 12 and day 31. The length is
    // tested first, so the cuts and stoi never meet a partly typed date.
    const std::string d = SomenteNumeros(text.toStdString());
    return d.size() == 8 && TryEncodeDate(std::stoi(d.substr(4, 4)), std::stoi(d.substr(2, 2)), std::stoi(d.substr(0, 2)), out);
}

}  // namespace

// ---- TMoneyEdit ----

TMoneyEdit::TMoneyEdit(QWidget* parent, int decimals) : QLineEdit(parent), decimals_(decimals) {
    setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    SetDecimals(decimals);
    connect(this, &QLineEdit::editingFinished, this, [this] {
        // A blank edit stays blank instead of turning into "0,00". Any other text is rewritten, so
        // "1234,5" becomes "1.234,50".
        if (!text().trimmed().isEmpty()) RunGuarded([this] { SetValue(Value()); });
    });
}

void TMoneyEdit::SetDecimals(int decimals) {
    decimals_ = std::max(0, decimals);
    // Every part is optional, so that half-typed numbers pass. With two decimals "-1.234,5" is
    // accepted and "1,234" is refused.
    const QString pattern = decimals_ > 0 ? QStringLiteral("^-?[0-9.]*(,[0-9]{0,%1})?$").arg(decimals_)
                                          : QStringLiteral("^-?[0-9.]*$");
    setValidator(new QRegularExpressionValidator(QRegularExpression(pattern), this));
}

std::string TMoneyEdit::Mask() const {
    std::string m = "#,##0";
    if (decimals_ > 0) m += "." + std::string(size_t(decimals_), '0');
    return m;
}

// "1.234,50" loses its dots and is read as "1234,50". Text that is not a number, such as a lone
// "-", counts as 0.
double TMoneyEdit::Value() const {
    std::string t = text().toStdString();
    std::string plain;
    for (char c : t)
        if (c != '.') plain += c;  // thousands dots: the decimal separator here is always the comma
    return StrToFloatDef(plain, 0.0);
}

void TMoneyEdit::SetValue(double value) { setText(Q(FormatFloat(Mask(), value))); }

void TMoneyEdit::keyPressEvent(QKeyEvent* event) {
    // A period, or a comma key that yields some other character, is replaced by a made-up comma
    // event handed straight to QLineEdit. With no decimals, or a comma already there, the key is
    // swallowed.
    if (event->key() == Qt::Key_Period || (event->key() == Qt::Key_Comma && event->text() != QStringLiteral(","))) {
        if (decimals_ > 0 && !text().contains(QLatin1Char(','))) {
            QKeyEvent comma(QEvent::KeyPress, Qt::Key_Comma, event->modifiers() & ~Qt::KeypadModifier, QStringLiteral(","));
            QLineEdit::keyPressEvent(&comma);
        }
        event->accept();
        return;
    }
    QLineEdit::keyPressEvent(event);
}

// ---- TDateEdit ----

TDateEdit::TDateEdit(QWidget* parent) : QLineEdit(parent) { setInputMask(QStringLiteral("99/99/9999;_")); }

// The mask's slashes remain in the text of an empty edit, so emptiness is judged by the digits.
bool TDateEdit::IsEmpty() const { return SomenteNumeros(text().toStdString()).empty(); }

bool TDateEdit::IsValid() const {
    TDateTime dt;
    return ParseDate(text(), dt);
}

TDateTime TDateEdit::Date() const {
    TDateTime dt;
    return ParseDate(text(), dt) ? dt : TDateTime();
}

void TDateEdit::SetDate(TDateTime date) {
    if (date.IsZero()) {
        Clear();
        return;
    }
    const DateParts p = DecodeDateTime(date);
    char b[16];
    std::snprintf(b, sizeof b, "%02d/%02d/%04d", p.Day, p.Month, p.Year);
    setText(QString::fromLatin1(b));
}

void TDateEdit::Clear() { setText(QString()); }

void TDateEdit::keyPressEvent(QKeyEvent* event) {
    // An empty edit starts from today, so "+" gives tomorrow. A partial or impossible date leaves
    // base at zero: the text stays as it is, and the key is still consumed.
    if ((event->modifiers() & Qt::KeypadModifier) && (event->key() == Qt::Key_Plus || event->key() == Qt::Key_Minus)) {
        TDateTime base = IsValid() ? Date() : TDateTime();
        if (IsEmpty()) base = DateOf(vantre::Date());
        if (!base.IsZero()) SetDate(IncDay(base, event->key() == Qt::Key_Plus ? 1 : -1));
        event->accept();
        return;
    }
    QLineEdit::keyPressEvent(event);
}

// ---- TMaskEdit ----

TMaskEdit::TMaskEdit(QWidget* parent, std::string mask) : QLineEdit(parent), mask_(std::move(mask)) {
    // textEdited fires for the operator's changes and not for setText, so Reformat can set the
    // text without calling itself.
    connect(this, &QLineEdit::textEdited, this, [this] { Reformat(); });
}

void TMaskEdit::SetEditMask(std::string mask) {
    mask_ = std::move(mask);
    Reformat();
}

namespace {
// A character the mask takes: a digit, or with an "A" place a letter too.
bool TakenByMask(QChar c, bool letters) { return c.isDigit() || (letters && c.isLetter() && c.unicode() < 128); }
}  // namespace

std::string TMaskEdit::Unmasked() const {
    const bool letters = mask_.find('A') != std::string::npos;
    std::string out;
    for (QChar c : text())
        if (TakenByMask(c, letters)) out += char(c.unicode());
    return out;
}

void TMaskEdit::SetValue(const std::string& text) { setText(Q(AplicaMascara(mask_, text))); }

// setText puts the caret at the end, so its place is kept as a count of taken characters. With
// MaskCEP, "123456" and the caret after the 6 count six; in "12345-6" the sixth ends at position
// 7, past the dash.
void TMaskEdit::Reformat() {
    const std::string before = text().toStdString();
    // The caret stays after the same count of characters the mask takes.
    const bool letters = mask_.find('A') != std::string::npos;
    int takenBeforeCaret = 0;
    for (QChar c : text().left(cursorPosition()))
        if (TakenByMask(c, letters)) ++takenBeforeCaret;
    const QString formatted = Q(AplicaMascara(mask_, before));
    if (formatted == text()) return;
    setText(formatted);
    int pos = 0, seen = 0;
    while (pos < formatted.size() && seen < takenBeforeCaret) {
        if (TakenByMask(formatted.at(pos), letters)) ++seen;
        ++pos;
    }
    setCursorPosition(pos);
}

}  // namespace vantre
