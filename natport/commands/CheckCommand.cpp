#include "Commands.h"

#include "BirthdayDates.h"
#include "CommandSupport.h"
#include "ExitStatus.h"
#include "TextForm.h"

#include <QLocale>

#include <map>

namespace natport {
namespace {

QString Capitalised(QString text)
{
    if (!text.isEmpty())
        text[0] = text[0].toUpper();
    return text;
}

QString DateFaultText(const BirthdayRecord& r, DateFault fault)
{
    switch (fault) {
    case DateFault::NotCalendarDay:
        return QStringLiteral("day %1, month %2 is no calendar day")
            .arg(PlainNumber(r.Day), PlainNumber(r.Month));
    case DateFault::BadYear:
        return QStringLiteral("the year %1 is neither 0 (not known) nor a year from 1000 to 9999")
            .arg(PlainNumber(r.Year));
    case DateFault::NoLeapDay:
        return QStringLiteral("%1 has no 29 February").arg(PlainNumber(r.Year));
    case DateFault::None: break;
    }
    return {};
}

// Two entries are one person twice when their names (case and runs of
// blanks aside) and all three numbers of the birthday are the same.
QString PersonKey(const BirthdayRecord& r)
{
    return QStringList{r.FirstName.simplified().toCaseFolded(),
                       r.LastName.simplified().toCaseFolded(), PlainNumber(r.Day),
                       PlainNumber(r.Month), PlainNumber(r.Year)}
        .join(QChar(0x1F));
}

QString NumberList(const QList<qsizetype>& numbers)
{
    QStringList texts;
    for (const qsizetype n : numbers)
        texts.append(QString::number(n));
    const QString last = texts.takeLast();
    return texts.join(QStringLiteral(", ")) + QStringLiteral(" and ") + last;
}

} // namespace

int RunCheck(const Invocation& invocation, Console& console)
{
    DataFileContent content;
    if (!LoadDataFile(invocation, console, content))
        return FileFailure;

    QStringList lines;
    int problems = 0;
    const qsizetype count = content.records.size();
    lines.append(QStringLiteral("%1: %2 byte%3, %4 record%5")
                     .arg(invocation.dataFile)
                     .arg(content.length)
                     .arg(content.length == 1 ? QString() : QStringLiteral("s"))
                     .arg(count)
                     .arg(count == 1 ? QString() : QStringLiteral("s")));
    if (const qint64 stray = content.strayBytes(); stray > 0) {
        ++problems;
        lines.append(QStringLiteral("%1 stray byte%2 after the last whole record (%3): they are "
                                    "no entry")
                         .arg(stray)
                         .arg(stray == 1 ? QString() : QStringLiteral("s"))
                         .arg(count == 0 ? QStringLiteral("the file holds no whole record")
                                         : QStringLiteral("record %1").arg(count)));
    }

    const QDate today = console.clock().today();
    std::map<QString, QList<qsizetype>> people;
    QList<QString> order;
    for (qsizetype i = 0; i < count; ++i) {
        const BirthdayRecord& r = content.records[i];
        if (const DateFault fault = FaultOfDate(r); fault != DateFault::None) {
            ++problems;
            lines.append(QStringLiteral("%1: %2").arg(Capitalised(EntryLabel(i + 1, r)),
                                                      DateFaultText(r, fault)));
        } else if (BornAfter(r, today)) {
            ++problems;
            lines.append(
                QStringLiteral("%1: the date of birth %2 is in the future")
                    .arg(Capitalised(EntryLabel(i + 1, r)),
                         QLocale::c().toString(BirthdayIn(*KnownBirthYear(r), *CalendarBirthDay(r)),
                                               QStringLiteral("d MMMM yyyy"))));
        }
        if (FullName(r).isEmpty()) {
            ++problems;
            lines.append(QStringLiteral("Entry %1: the name is empty").arg(i + 1));
            continue;
        }
        const QString key = PersonKey(r);
        if (people[key].isEmpty())
            order.append(key);
        people[key].append(i + 1);
    }
    for (const QString& key : order) {
        const QList<qsizetype>& numbers = people[key];
        if (numbers.size() < 2)
            continue;
        ++problems;
        const BirthdayRecord& r = content.records[numbers.first() - 1];
        lines.append(
            QStringLiteral("Entries %1 have the same name and birthday: %2, day %3, month %4, "
                           "year %5")
                .arg(NumberList(numbers), FullName(r), PlainNumber(r.Day), PlainNumber(r.Month),
                     PlainNumber(r.Year)));
    }
    lines.append(problems == 0 ? QStringLiteral("No problems found.")
                               : QStringLiteral("%1 problem%2 found.")
                                     .arg(problems)
                                     .arg(problems == 1 ? QString() : QStringLiteral("s")));
    console.write((lines.join(u'\n') + u'\n').toUtf8());
    return problems == 0 ? Success : ProblemsFound;
}

} // namespace natport
