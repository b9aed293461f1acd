/*
 * Recognises birthdays written as text by trying anchored patterns in turn, the first match
 * deciding. ReadBirthdayText() tells through its form how sure the reading is, and leaves the
 * numbers alone when it finds no date. Where the marks leave day and month open, the caller's
 * DateOrder decides; DateOrderHint() and LocaleDateOrder() give grounds for choosing it.
 */
#include "text/BirthdayText.h"

#include <QLocale>
#include <QRegularExpression>

namespace natport {
namespace {

const QRegularExpression& Iso()
{
    static const QRegularExpression re(
        QStringLiteral("^(\\d{4})-(\\d{1,2})-(\\d{1,2})(T.*)?$|^(\\d{4})(\\d{2})(\\d{2})(T.*)?$"));
    return re;
}

const QRegularExpression& NoYear()
{
    static const QRegularExpression re(QStringLiteral("^--(\\d{2})-?(\\d{2})$"));
    return re;
}

// Three numbers parted by "/", "." or "-", the same mark both times.
const QRegularExpression& ThreeNumbers()
{
    static const QRegularExpression re(
        QStringLiteral("^(\\d{1,4})([./-])(\\d{1,2})\\2(\\d{1,4})\\.?$"));
    return re;
}

const QRegularExpression& TwoNumbers()
{
    static const QRegularExpression re(QStringLiteral("^(\\d{1,2})([./])(\\d{1,2})\\.?$"));
    return re;
}

} // namespace

BirthdayTextForm ReadBirthdayText(const QString& given, DateOrder order, double& day, double& month,
                                  double& year)
{
    const QString text = given.trimmed();
    if (text.isEmpty() || text == u"0/0/00" || text == u"0.0.00")
        return BirthdayTextForm::Empty;
    if (const QRegularExpressionMatch m = Iso().match(text); m.hasMatch()) {
        // The pattern has two alternatives: groups 1 to 3 hold a date with hyphens, 5 to 7 one of
        // eight digits. "19700315" leaves group 1 empty, so 1970, 3 and 15 are read from group 5
        // on.
        const int base = m.captured(1).isEmpty() ? 5 : 1;
        year = m.captured(base).toInt();
        month = m.captured(base + 1).toInt();
        day = m.captured(base + 2).toInt();
        return BirthdayTextForm::Date;
    }
    if (const QRegularExpressionMatch m = NoYear().match(text); m.hasMatch()) {
        month = m.captured(1).toInt();
        day = m.captured(2).toInt();
        year = 0;
        return BirthdayTextForm::Date;
    }
    if (const QRegularExpressionMatch m = ThreeNumbers().match(text); m.hasMatch()) {
        const QString a = m.captured(1);
        const QString b = m.captured(3);
        const QString c = m.captured(4);
        // Four digits in front are a year, as in "1970/3/15", whatever `order` says.
        if (a.size() == 4) {
            year = a.toInt();
            month = b.toInt();
            day = c.toInt();
            return BirthdayTextForm::Date;
        }
        if (a.size() > 2 || c.size() == 1 || c.size() == 3)
            return BirthdayTextForm::NoDate;
        // A dot means day first even under MonthFirst: "3.4.1970" is then still 3 April, while
        // "3/4/1970" is 4 March.
        const bool dayFirst = m.captured(2) == u"." || order == DateOrder::DayFirst;
        day = (dayFirst ? a : b).toInt();
        month = (dayFirst ? b : a).toInt();
        // `year` is left untouched here, as the century is for the caller to settle.
        if (c.size() == 2)
            return BirthdayTextForm::TwoDigitYear;
        year = c.toInt();
        return m.captured(2) == u"." ? BirthdayTextForm::Date : BirthdayTextForm::Slashed;
    }
    if (const QRegularExpressionMatch m = TwoNumbers().match(text); m.hasMatch()) {
        const bool dayFirst = m.captured(2) == u"." || order == DateOrder::DayFirst;
        day = (dayFirst ? m.captured(1) : m.captured(3)).toInt();
        month = (dayFirst ? m.captured(3) : m.captured(1)).toInt();
        year = 0;
        return m.captured(2) == u"." ? BirthdayTextForm::Date : BirthdayTextForm::Slashed;
    }
    return BirthdayTextForm::NoDate;
}

int DateOrderHint(const QString& given)
{
    const QString text = given.trimmed();
    QRegularExpressionMatch m = ThreeNumbers().match(text);
    if (!m.hasMatch())
        m = TwoNumbers().match(text);
    if (!m.hasMatch() || m.captured(2) == u"." || m.captured(1).size() > 2)
        return 0;
    // "15/3/1970" gives 1 and "3/15/1970" gives 2; "3/4/1970" fits both orders and gives 0.
    if (m.captured(1).toInt() > 12)
        return 1;
    if (m.captured(3).toInt() > 12)
        return 2;
    return 0;
}

DateOrder LocaleDateOrder()
{
    const QString format = QLocale::system().dateFormat(QLocale::ShortFormat);
    const qsizetype d = format.indexOf(u'd');
    const qsizetype m = format.indexOf(u'M');
    // "M/d/yy" gives MonthFirst, and so does a format that starts with the year, such as
    // "yyyy-MM-dd". When either letter is not found, DayFirst is taken.
    return m >= 0 && d >= 0 && m < d ? DateOrder::MonthFirst : DateOrder::DayFirst;
}

} // namespace natport
