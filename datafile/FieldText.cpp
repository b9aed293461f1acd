#include "FieldText.h"

#include <charconv>
#include <cmath>

namespace fieldtext {

QString NumberText(double value)
{
    QString digits;
    if (std::isfinite(value) && value == std::trunc(value) && std::fabs(value) < 1e15)
        digits = QString::number(static_cast<qint64>(std::fabs(value)));
    else if (std::isfinite(value))
        // The shortest digits that read back as the same number, never with
        // an exponent: what is shown is what LeadingNumber reads.
        digits = QString::number(std::fabs(value), 'f', QLocale::FloatingPointShortest);
    else
        digits = std::isnan(value) ? QStringLiteral("NaN") : QStringLiteral("Infinity");
    return (std::signbit(value) && value != 0 ? u'-' : u' ') + digits;
}

double LeadingNumber(const QString& text)
{
    const qsizetype n = text.size();
    const auto isDigit = [&](qsizetype at) {
        return at < n && text[at] >= u'0' && text[at] <= u'9';
    };
    qsizetype i = 0;
    while (i < n && text[i] == u' ')
        ++i;
    bool negative = false;
    if (i < n && (text[i] == u'+' || text[i] == u'-'))
        negative = text[i++] == u'-';

    QByteArray number;
    bool wholePartNonZero = false;
    while (isDigit(i)) {
        wholePartNonZero = wholePartNonZero || text[i] != u'0';
        number.append(static_cast<char>(text[i++].unicode()));
    }
    if (i < n && text[i] == u'.' && isDigit(i + 1)) {
        number.append('.');
        ++i;
        while (isDigit(i))
            number.append(static_cast<char>(text[i++].unicode()));
    }
    if (number.isEmpty())
        return 0;

    // from_chars reads the "C" form whatever the user's locale says.
    double value = 0;
    const auto result =
        std::from_chars(number.constData(), number.constData() + number.size(), value);
    if (result.ec == std::errc::result_out_of_range)
        value = wholePartNonZero ? HUGE_VAL : 0.0; // too large, or too small to hold
    return negative ? -value : value;
}

QString TrimmedField(const QString& text)
{
    qsizetype start = 0;
    qsizetype end = text.size();
    while (start < end && text[start] == u' ')
        ++start;
    // Other tools pad fields with NUL bytes: they show as blanks do.
    while (end > start && (text[end - 1] == u' ' || text[end - 1] == u'\0'))
        --end;
    return text.mid(start, end - start);
}

bool IsControlCharacter(QChar c)
{
    return c.unicode() < 0x20 || (c.unicode() >= 0x7F && c.unicode() <= 0x9F);
}

QString OneLineText(const QString& text)
{
    // Most texts have nothing to change, and are given back as they are.
    qsizetype first = 0;
    while (first < text.size() && !IsControlCharacter(text[first]))
        ++first;
    if (first == text.size())
        return text;
    QString out = text.left(first);
    out.reserve(text.size());
    for (qsizetype i = first; i < text.size(); ++i) {
        const QChar c = text[i];
        if (!IsControlCharacter(c)) {
            out += c;
            continue;
        }
        if (c == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n')
            ++i;
        out += u' ';
    }
    return out;
}

QString DateText(const QDate& date, const QLocale& locale)
{
    return QStringLiteral("%1 %2, %3.")
        .arg(date.day())
        .arg(locale.monthName(date.month(), QLocale::LongFormat))
        .arg(date.year(), 4, 10, QLatin1Char('0'));
}

} // namespace fieldtext
