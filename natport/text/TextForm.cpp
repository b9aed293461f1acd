/*
 * Turns record fields and numbers into text, reads numbers back and counts characters.
 * PlainNumber() puts the sign before what Magnitude() gives, and ReadPlainNumber() checks the form
 * with a pattern before it converts.
 */
#include "text/TextForm.h"

#include <QLocale>
#include <QRegularExpression>

#include <charconv>
#include <cmath>
#include <limits>

namespace natport {

QString FullName(const BirthdayRecord& record)
{
    const QString first = TrimmedField(record.FirstName);
    const QString last = TrimmedField(record.LastName);
    if (first.isEmpty())
        return last;
    if (last.isEmpty())
        return first;
    return first + u' ' + last;
}

namespace {

QString Magnitude(double value)
{
    if (std::isnan(value))
        return QStringLiteral("NaN");
    if (std::isinf(value))
        return QStringLiteral("Infinity");
    const double size = std::fabs(value);
    // Whole values below 1e15 fit a qint64 and are written out in full; the rest take the shortest
    // form, which may have an exponent.
    if (size == std::trunc(size) && size < 1e15)
        return QString::number(static_cast<qint64>(size));
    return QString::number(size, 'g', QLocale::FloatingPointShortest);
}

bool Negative(double value)
{
    // Negative zero is not counted as negative, so it is written "0".
    return std::signbit(value) && value != 0 && !std::isnan(value);
}

} // namespace

QString UnpaddedField(const QString& text)
{
    qsizetype end = text.size();
    while (end > 0 && (text[end - 1] == u' ' || text[end - 1] == u'\0'))
        --end;
    return text.left(end);
}

QString PlainNumber(double value)
{
    return Negative(value) ? u'-' + Magnitude(value) : Magnitude(value);
}

bool ReadPlainNumber(const QString& text, double& value)
{
    const QString t = text.trimmed();
    if (t == u"NaN") {
        value = std::numeric_limits<double>::quiet_NaN();
        return true;
    }
    if (t == u"Infinity" || t == u"+Infinity" || t == u"-Infinity") {
        value = t.startsWith(u'-') ? -std::numeric_limits<double>::infinity()
                                   : std::numeric_limits<double>::infinity();
        return true;
    }
    // A digit is needed before or after the point: "5.", ".5" and "1e3" pass, "." and "e3" do not.
    // from_chars alone would also take words such as "inf".
    static const QRegularExpression number(
        QStringLiteral("^[+-]?([0-9]+(\\.[0-9]*)?|\\.[0-9]+)([eE][+-]?[0-9]+)?$"));
    if (!number.match(t).hasMatch())
        return false;
    QByteArray digits = t.toLatin1();
    const bool negative = digits.startsWith('-');
    // from_chars takes no plus sign, so either sign is removed here and a minus is applied to the
    // result.
    if (digits.startsWith('+') || negative)
        digits.remove(0, 1);
    double read = 0;
    const auto result =
        std::from_chars(digits.constData(), digits.constData() + digits.size(), read);
    // A number beyond the range of a double, such as "1e999", ends here, with `value` left as it
    // was.
    if (result.ec != std::errc() || result.ptr != digits.constData() + digits.size())
        return false;
    value = negative ? -read : read;
    return true;
}

qsizetype CharacterCount(const QString& text)
{
    qsizetype count = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        // The high half of a pair is passed over and its low half counted, so a pair is one
        // character; a lone half counts as one too.
        if (!(text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()))
            ++count;
    }
    return count;
}

int HexDigitValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return -1;
}

} // namespace natport
